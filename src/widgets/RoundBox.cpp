/*
 * Builds a rounded box as one merged outline and fills it in a single colour with hard edges. The
 * shape is a cross of two rectangles plus a quarter ellipse in each corner, with radii taken from
 * the style.
 */
#include "RoundBox.h"

#include "DrawStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QPainterPath Pie(qreal x, qreal y, qreal w, qreal h, qreal startDegrees)
{
    QPainterPath pie;
    const QRectF box(x, y, w, h);
    pie.moveTo(box.center());
    pie.arcTo(box, startDegrees, 90);
    pie.closeSubpath();
    return pie;
}

} // namespace

QPainterPath RoundBoxPath(const DrawStyle &style, int x, int y, int width, int height)
{
    QPainterPath path;
    if (width <= 0 || height <= 0)
        return path;
    const int rx = std::max(style.radiusX, 0);
    const int ry = std::max(style.radiusY, 0);
    // Two more than the diameter, so each quarter reaches one unit past its corner and overlaps
    // the cross: radius 5 gives a quarter 6 wide.
    const qreal pw = 2 * rx + 2;
    const qreal ph = 2 * ry + 2;
    path.addRect(x, y + ry, width, std::max(height - 2 * ry, 0));
    QPainterPath cross;
    cross.addRect(x + rx, y, std::max(width - 2 * rx, 0), height);
    // United rather than added, since overlapping subpaths would cancel out under Qt's default
    // odd-even fill.
    path = path.united(cross);
    // Qt measures angles counter-clockwise on screen: top-left, top-right,
    // bottom-right and bottom-left quarters.
    path = path.united(Pie(x, y, pw, ph, 90));
    path = path.united(Pie(x + width - pw, y, pw, ph, 0));
    path = path.united(Pie(x + width - pw, y + height - ph, pw, ph, 270));
    path = path.united(Pie(x, y + height - ph, pw, ph, 180));
    return path;
}

void FillRoundBox(QPainter &painter, const DrawStyle &style, const QColor &colour, int x, int y, int width, int height)
{
    const QPainterPath path = RoundBoxPath(style, x, y, width, height);
    if (path.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(path, colour);
    painter.restore();
}
