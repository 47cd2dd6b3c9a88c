#include "CMainTool.h"

#include "imagekit/Picture.h"
#include "widgets/CToolCellButton.h"
#include "widgets/CXQMemDC.h"
#include "widgets/DrawStyle.h"
#include "widgets/Gradients.h"
#include "widgets/LensEffects.h"

#include <QPainter>

namespace {
constexpr QRgb kTopColour = qRgb(90, 110, 127);
constexpr QRgb kBottomColour = qRgb(180, 220, 255);
} // namespace

CMainTool::CMainTool(QWidget *parent) : CQToolBar(parent)
{
    SetBarHeight(70);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("主工具栏"));
}

void CMainTool::AddCommandCells()
{
    const int size = CellSize();
    const int radius = size / 2;
    for (const Command &command : kCommands) {
        imagekit::Picture source;
        source.LoadResource(QStringLiteral(":/res/%1.png").arg(command.picture));
        imagekit::Picture normal = source;
        normal.Resample(size, size, imagekit::ResampleMode::Smooth);
        imagekit::Picture bulged, pinched;
        BulgeImage(normal, bulged, radius, size / 2, size / 2);
        PinchImage(normal, pinched, radius, size / 2, size / 2);
        const QString caption = QString::fromUtf16(command.caption.data(), qsizetype(command.caption.size()));
        AddToolCell(normal.View(), bulged.View(), pinched.View(), caption, command.commandId, {}, 0,
                    command.layoutNow);
    }
}

void CMainTool::SetIdCardCellVisible(bool visible)
{
    if (CellCount() <= kIdCardCell)
        return;
    CToolCell &cell = Cell(kIdCardCell);
    cell.SetVisible(visible);
    if (cell.Button())
        cell.Button()->setVisible(visible);
    LayoutCells();
}

void CMainTool::LayoutCells()
{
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
    QPainter painter(this);
    CXQMemDC buffer(rect(), painter);
    FillVerticalGradient(buffer, rect(), DrawStyle(), kTopColour, kBottomColour);
}
