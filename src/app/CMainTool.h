#pragma once

#include "CQToolBar.h"

#include <array>
#include <string_view>

// The main window's tool bar: the program's eight commands in one row over a vertical
// gradient. The identity card cell (the sixth) is hidden while no card reader is
// present. Made by the main window on its template, filled once with AddCommandCells;
// UI thread.
class CMainTool : public CQToolBar
{
    Q_OBJECT
public:
    // One command of the bar: its picture resource, command id, caption (also its tip)
    // and whether the row is laid out once it is added.
    struct Command
    {
        int picture;
        int commandId;
        std::u16string_view caption;
        bool layoutNow;
    };
    static constexpr std::array<Command, 8> kCommands{{
        {150, 15, u"打开工作目录", false},
        {139, 2, u"左旋", false},
        {140, 3, u"右旋", false},
        {137, 0, u"影像采集", false},
        {142, 13, u"PDF合成", false},
        {143, 12, u"二代身份证读卡器", false},
        {151, 16, u"工作区域切换", false},
        {149, 14, u"设置", true},
    }};
    static constexpr int kIdCardCell = 5;
    static constexpr int kCellGap = 10;

    explicit CMainTool(QWidget *parent = nullptr);

    // Adds a cell for every command: the picture resampled smoothly to the cell size,
    // with its bulged and pinched variants for hover and press.
    void AddCommandCells();
    // Shows or hides the identity card cell and lays the row out again; nothing with
    // five cells or fewer.
    void SetIdCardCellVisible(bool visible);
    void LayoutCells() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
