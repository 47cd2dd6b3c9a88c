#pragma once

#include "widgets/CQToolBar.h"

// The text recognition view's tool bar: its export buttons in one column over a
// horizontal gradient, 45 pixels wide. A click sends msg::kCommand with the button's
// command id to the view. Made and filled by the view; UI thread.
class CToolOCR : public CQToolBar
{
    Q_OBJECT
public:
    static constexpr int kBarWidth = 45;
    static constexpr int kCellSize = 35;
    static constexpr int kCellGap = 10;

    explicit CToolOCR(QWidget *parent = nullptr);

    // Adds a cell per export kind, its pictures made from the kind's resource as the
    // main tool bar makes its own.
    void AddExportCells();
    void LayoutCells() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
