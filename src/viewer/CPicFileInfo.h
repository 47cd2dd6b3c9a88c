#pragma once

#include "PicFileFacts.h"
#include "widgets/CTabCellView.h"

class QTreeWidget;
class QTreeWidgetItem;

// The property sheet, second page ("属性") of the picture property pane: a grid of two
// groups of rows, "文件" (name, type, size, the three times) and "图片" (width, height,
// bits per pixel, colour mode, DPI). Each group row shows its rows' values joined. Both
// groups are hidden until the first file is shown; a file that is not a picture hides
// "图片". Values can be edited in place; nothing reads such edits and the next file
// overwrites them.
//
// The grid is a QTreeWidget with control number 2 that covers the page. Owned by its
// pane; UI thread.
class CPicFileInfo : public CTabCellView
{
    Q_OBJECT
public:
    static constexpr int kGridId = 2;
    static constexpr int kNameColumnWidth = 100;

    explicit CPicFileInfo(QWidget *parent = nullptr);

    // Shows the file's facts, and the picture's when it is a picture.
    void SetInfo(const picfile::PictureFacts &facts);

    // The rows, in the order they are shown.
    enum Row { FileName, TypeName, FileSize, Modified, Created, Accessed, Width, Height, Bits, ColourMode, Dpi, RowCount };

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetValue(Row row, const QString &value);
    // The group rows show their rows' values, joined.
    void UpdateGroupValues();

    QTreeWidget *m_grid = nullptr;
    QTreeWidgetItem *m_fileGroup = nullptr;
    QTreeWidgetItem *m_pictureGroup = nullptr;
    QTreeWidgetItem *m_rows[RowCount] = {};
};
