/*
 * Turns each command's picture into three variants, adds them to the bar as cells, places the
 * visible cells in a row and paints the gradient behind them. The pictures can be made early on a
 * worker thread, which leaves them in m_prepared; joining that thread is what makes them readable
 * on the UI thread. Without prepared pictures of the right size, they are made on the spot.
 */
#include "CMainTool.h"

#include "imagekit/Picture.h"
#include "platform/ThreadPriority.h"
#include "widgets/CToolCellButton.h"
#include "widgets/DrawStyle.h"
#include "widgets/Gradients.h"
#include "widgets/LensEffects.h"

#include <QCoreApplication>
#include <QPainter>

namespace {
constexpr QRgb kTopColour = qRgb(90, 110, 127);
constexpr QRgb kBottomColour = qRgb(180, 220, 255);
} // namespace

CMainTool::CMainTool(QWidget *parent) : CQToolBar(parent)
{
    SetBarHeight(70);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("主工具栏"));
}

CMainTool::~CMainTool()
{
    // The worker writes into this object, and destroying a std::thread that is still joinable ends
    // the program.
    if (m_preparing.joinable())
        m_preparing.join();
}

std::vector<CMainTool::CellPictures> CMainTool::MakeCellPictures(int cellSize)
{
    const int radius = cellSize / 2;
    std::vector<CellPictures> pictures;
    for (const Command &command : kCommands) {
        imagekit::Picture source;
        source.LoadResource(QStringLiteral(":/res/%1.png").arg(command.picture));
        imagekit::Picture normal = source;
        normal.Resample(cellSize, cellSize, imagekit::ResampleMode::Smooth);
        imagekit::Picture bulged, pinched;
        // Both effects are centred on the cell and reach its edges: a cell of 50 gives radius 25
        // around (25, 25).
        BulgeImage(normal, bulged, radius, cellSize / 2, cellSize / 2);
        PinchImage(normal, pinched, radius, cellSize / 2, cellSize / 2);
        pictures.push_back({normal.View(), bulged.View(), pinched.View()});
    }
    return pictures;
}

void CMainTool::PrepareCellPictures()
{
    // A finished worker stays joinable until AddCommandCells joins it, so a repeated call starts
    // nothing new.
    if (m_preparing.joinable())
        return;
    m_preparedSize = CellSize();
    m_preparing = std::thread([this, size = m_preparedSize] {
        platform::LowerThisThreadsPriority();
        m_prepared = MakeCellPictures(size);
    });
}

void CMainTool::AddCommandCells()
{
    if (m_preparing.joinable())
        m_preparing.join();
    // Prepared pictures are taken only if the cell size has not changed since and there is one set
    // per command; if no worker ran, the empty vector fails the count.
    const std::vector<CellPictures> pictures =
        m_preparedSize == CellSize() && m_prepared.size() == kCommands.size() ? std::move(m_prepared) : MakeCellPictures(CellSize());
    m_prepared.clear();
    for (size_t i = 0; i < kCommands.size(); ++i) {
        const Command &command = kCommands[i];
        const QString caption = QCoreApplication::translate("CMainTool", command.caption);
        AddToolCell(pictures[i].normal, pictures[i].bulged, pictures[i].pinched, caption, command.commandId, {}, 0,
                    command.layoutNow);
    }
}

void CMainTool::SetIdCardCellVisible(bool visible)
{
    if (CellCount() <= kIdCardCell)
        return;
    CToolCell &cell = Cell(kIdCardCell);
    // LayoutCells goes by the cell's own flag, while the button widget has to be hidden
    // separately.
    cell.SetVisible(visible);
    if (cell.Button())
        cell.Button()->setVisible(visible);
    LayoutCells();
}

void CMainTool::LayoutCells()
{
    // Counts placed cells, not indices, so a hidden cell leaves no gap. With size 50 and gap 10,
    // hiding cell 5 puts cell 6 at LeftMargin() + 60 * 5.
    int k = 0;
    for (const auto &cell : Cells()) {
        if (!cell->Button() || !cell->IsVisible())
            continue;
        cell->Button()->setGeometry(LeftMargin() + (CellSize() + kCellGap) * k, TopMargin(), CellSize(), CellSize());
        ++k;
    }
}

void CMainTool::paintEvent(QPaintEvent *)
{
    // The gradient covers the bar line by line, so it is drawn straight into the
    // window's back buffer: a buffer of its own would only add a copy of the whole bar.
    QPainter painter(this);
    FillVerticalGradient(painter, rect(), DrawStyle(), kTopColour, kBottomColour);
}
