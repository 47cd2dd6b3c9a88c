#pragma once

#include "widgets/CQToolBar.h"
#include "platform/Messages.h"

#include <QImage>

#include <array>
#include <memory>
#include <thread>
#include <vector>

// The main window's tool bar: the program's eight commands in one row over a vertical
// gradient. The identity card cell (the sixth) is hidden while no card reader is
// present. Made by the main window on its template, filled once with AddCommandCells;
// UI thread (the cell pictures may be made ahead on a worker it owns, PrepareCellPictures).
class CMainTool : public CQToolBar
{
    Q_OBJECT
public:
    // One command of the bar: its picture resource, command id, caption (also its tip;
    // UTF-8, translated in the context "CMainTool") and whether the row is laid out once
    // it is added.
    struct Command
    {
        int picture;
        int commandId;
        const char *caption;
        bool layoutNow;
    };
    static constexpr std::array<Command, 8> kCommands{{
        {150, msg::kToolOpenFolder, QT_TRANSLATE_NOOP("CMainTool", "打开工作目录"), false},
        {139, msg::kToolRotateLeft, QT_TRANSLATE_NOOP("CMainTool", "左旋"), false},
        {140, msg::kToolRotateRight, QT_TRANSLATE_NOOP("CMainTool", "右旋"), false},
        {137, msg::kToolCapture, QT_TRANSLATE_NOOP("CMainTool", "影像采集"), false},
        {142, msg::kToolPdf, QT_TRANSLATE_NOOP("CMainTool", "PDF合成"), false},
        {143, msg::kToolIdCard, QT_TRANSLATE_NOOP("CMainTool", "二代身份证读卡器"), false},
        {151, msg::kToolWorkspace, QT_TRANSLATE_NOOP("CMainTool", "工作区域切换"), false},
        {149, msg::kToolOptions, QT_TRANSLATE_NOOP("CMainTool", "设置"), true},
    }};
    static constexpr int kIdCardCell = 5;
    static constexpr int kCellGap = 10;

    // A command's pictures at one cell size: the resource resampled smoothly to the
    // cell, and its bulged and pinched variants for hover and press.
    struct CellPictures
    {
        QImage normal, bulged, pinched;
    };
    // The pictures of every command, in command order; any thread.
    static std::vector<CellPictures> MakeCellPictures(int cellSize);

    explicit CMainTool(QWidget *parent = nullptr);
    ~CMainTool() override;

    // Starts making the cell pictures at the present cell size on a worker, for
    // AddCommandCells to take; decoding and reshaping them is the largest part of
    // building the bar.
    void PrepareCellPictures();
    // Adds a cell for every command with its pictures (the prepared ones when they were
    // made at the present cell size; made here otherwise).
    void AddCommandCells();
    // Shows or hides the identity card cell and lays the row out again; nothing with
    // five cells or fewer.
    void SetIdCardCellVisible(bool visible);
    void LayoutCells() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::thread m_preparing;
    int m_preparedSize = 0;
    std::vector<CellPictures> m_prepared; // written by the worker until it is joined
};
