#include "WindowBarGlyphs.h"

#include <QImage>
#include <QPainter>

#include <functional>

namespace {

constexpr int kCellHeight = 16;
constexpr int kPitch = 22;
const QColor kDark(51, 51, 51);
const QColor kLight(230, 230, 230);

using GlyphPainter = std::function<void(QPainter &, const QRectF &cell)>;

// Draws the four variants of one glyph from firstRow on. The pressed variant sits one
// pixel lower, so a held button visibly gives way.
void DrawVariants(QImage &image, int firstRow, const GlyphPainter &glyph)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int variant = 0; variant < 4; ++variant) {
        const int row = firstRow + variant * kPitch + (variant == 1 ? 1 : 0);
        const QColor colour = variant == 3 ? kLight : kDark;
        painter.save();
        painter.setPen(QPen(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        glyph(painter, QRectF(0, row, image.width(), kCellHeight));
        painter.restore();
    }
}

// Glyph shapes, centred in their cell; rectangles are drawn on pixel centres.
void Restore(QPainter &p, const QRectF &c)
{
    const qreal x = c.center().x() - 5.5;
    const qreal y = c.top() + 3.5;
    // back square, only the part not hidden by the front one
    p.drawLine(QPointF(x + 3, y), QPointF(x + 10, y));
    p.drawLine(QPointF(x + 3, y + 1), QPointF(x + 10, y + 1));
    p.drawLine(QPointF(x + 10, y), QPointF(x + 10, y + 7));
    p.drawLine(QPointF(x + 3, y), QPointF(x + 3, y + 3));
    p.drawLine(QPointF(x + 8, y + 7), QPointF(x + 10, y + 7));
    // front square with a thicker top edge, like a window's title bar
    const QRectF front(x, y + 3, 7, 6);
    p.drawRect(front);
    p.drawLine(QPointF(front.left(), front.top() + 1), QPointF(front.right(), front.top() + 1));
}

void Minimise(QPainter &p, const QRectF &c)
{
    const qreal x = c.center().x() - 5.5;
    p.fillRect(QRectF(x, c.top() + 10, 10, 2), p.pen().color());
}

void Maximise(QPainter &p, const QRectF &c)
{
    const qreal x = c.center().x() - 5.5;
    const QRectF square(x, c.top() + 2.5, 10, 9);
    p.drawRect(square);
    p.drawLine(QPointF(square.left(), square.top() + 1), QPointF(square.right(), square.top() + 1));
}

void Close(QPainter &p, const QRectF &c)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen = p.pen();
    pen.setWidthF(1.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QPointF centre(c.center().x(), c.top() + 7.5);
    const qreal r = 4.5;
    p.drawLine(centre + QPointF(-r, -r), centre + QPointF(r, r));
    p.drawLine(centre + QPointF(-r, r), centre + QPointF(r, -r));
}

} // namespace

void DrawFrameGlyphs(QImage &image)
{
    DrawVariants(image, 2, Restore);
    DrawVariants(image, 90, Minimise);
    DrawVariants(image, 178, Maximise);
}

void DrawCloseGlyphs(QImage &image)
{
    DrawVariants(image, 5, Close);
}
