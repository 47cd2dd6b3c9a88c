#pragma once

#include "ThumbnailCellList.h"
#include "ThumbnailLayout.h"
#include "widgets/CCommonWnd.h"
#include "widgets/FocusMark.h"

#include <QFont>
#include <QString>

// The scrolling strip of thumbnails inside CThumNailPane: one column of 128 x 128
// cells, newest first, each with its file name below. A click selects a cell (a click
// beside the squares clears the selection), a double click asks the parent to open
// the picture (msg::kThumbnailOpened, text = path), and DeleteSelected moves the
// selected picture's file to the desktop's trash. From the keyboard, Up, Down, Home and
// End choose a cell and Enter opens it; screen readers see a list of the pictures.
//
// Each view starts with an empty list of its own: the strip shows the pictures taken
// since its capture window opened, never a folder. Owned by its pane; UI thread.
class CThumbnailView : public CCommonWnd
{
    Q_OBJECT
public:
    explicit CThumbnailView(QWidget *parent = nullptr);

    // A selected cell for the picture just saved at path, at the top. The picture is
    // only read during the call.
    void AddCell(const imagekit::Picture &picture, const QString &path);
    // The cells as the strip shows them, newest first: their names, which is selected,
    // and the square each is drawn in (in the view, at the present scroll position).
    int CellCount() const { return m_cells.Count(); }
    QString CellName(int index) const;
    bool IsCellSelected(int index) const;
    QRect CellRect(int index) const;
    // What a click on the cell does: it becomes the selected one (-1: none), and it is
    // scrolled into sight.
    void SelectCell(int index);

    // Takes the selected cell out of the strip and its file off the disk (into the
    // trash); the cell that takes its place, or the new last one, is selected. Nothing
    // happens without a selection. When the trash cannot take the file, the cell stays
    // and a message says why.
    void DeleteSelected();

protected:
    void DrawContent(QPainter &painter, const QRect &rect) override;
    void OnScroll(Qt::Orientation orientation, ScrollRequest request, int trackPosition) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void UpdateScrollRange();
    // Selects the cell at index (or none) and repaints the cells that changed.
    void ChooseCell(int index);
    void ScrollIntoSight(int index);
    void UpdateAccessibleDescription();
    int Position() const { return ScrollPos(Qt::Vertical); }

    QFont m_labelFont;
    QFont m_selectedLabelFont;
    bool m_showLabels = true;
    ThumbnailCellList m_cells;
    thumbnails::WheelLines m_wheel;
    KeyboardFocus m_focus;
};
