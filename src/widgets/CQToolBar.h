#pragma once

#include "widgets/CToolCell.h"
#include "platform/MessageTarget.h"

#include <QWidget>

#include <any>
#include <memory>
#include <vector>

class CDSTipCtrl;

// A bar of tool cells: picture buttons in three states with a caption, a tip and a
// command id. A click released inside a cell's button reaches the bar as
// msg::kToolCellReleased; the bar sends msg::kCommand (code kCommandToolCell, lparam
// the command id) to its parent window, unless the cell is disabled. Derived bars lay
// the cells out. A borderless child window of its owner, UI thread.
class CQToolBar : public QWidget, public platform::MessageTarget
{
    Q_OBJECT
public:
    explicit CQToolBar(QWidget *parent = nullptr);
    ~CQToolBar() override;

    // Makes a cell with its button (the caption as its text, tip and accessible name)
    // and appends it; lays the cells out when layoutNow is set. False when the cell
    // cannot be made.
    virtual bool AddToolCell(const QImage &normal, const QImage &second, const QImage &third, const QString &caption,
                             int commandId, std::any data, int disabled, bool layoutNow);
    virtual void LayoutCells() = 0;

    int CellCount() const { return static_cast<int>(m_cells.size()); }
    const CToolCell &Cell(int index) const { return *m_cells.at(static_cast<size_t>(index)); }
    CToolCell &Cell(int index) { return *m_cells.at(static_cast<size_t>(index)); }

    int CellSize() const { return m_cellSize; }
    void SetCellSize(int size) { m_cellSize = size; }
    int LeftMargin() const { return m_leftMargin; }
    void SetLeftMargin(int margin) { m_leftMargin = margin; }
    int TopMargin() const { return m_topMargin; }
    void SetTopMargin(int margin) { m_topMargin = margin; }
    // The height the owner gives the bar and reads back for its layout.
    int BarHeight() const { return m_barHeight; }
    void SetBarHeight(int height) { m_barHeight = height; }
    const CDSTipCtrl &Tips() const { return *m_tips; }

    intptr_t OnMessage(const platform::Message &message) override;

protected:
    // Called with each new cell right after it is made; nothing here.
    virtual void OnCellMade(CToolCell &cell);

    const std::vector<std::unique_ptr<CToolCell>> &Cells() const { return m_cells; }

private:
    std::vector<std::unique_ptr<CToolCell>> m_cells;
    int m_cellSize = 30;
    int m_leftMargin = 0;
    int m_topMargin = 0;
    CDSTipCtrl *m_tips;
    int m_barHeight = 0;
};
