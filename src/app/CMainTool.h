#pragma once

#include "widgets/CQToolBar.h"
#include "platform/Messages.h"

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
        {150, msg::kToolOpenFolder, u"打开工作目录", false},
        {139, msg::kToolRotateLeft, u"左旋", false},
        {140, msg::kToolRotateRight, u"右旋", false},
        {137, msg::kToolCapture, u"影像采集", false},
        {142, msg::kToolPdf, u"PDF合成", false},
        {143, msg::kToolIdCard, u"二代身份证读卡器", false},
        {151, msg::kToolWorkspace, u"工作区域切换", false},
        {149, msg::kToolOptions, u"设置", true},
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
