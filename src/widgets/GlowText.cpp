#include "GlowText.h"

#include "DrawStyle.h"
#include "WidgetColours.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

void DrawGlowText(const DrawStyle &style, QPainter &painter, const QString &text, int x, int y, int size)
{
    if (text.isEmpty() || size <= 0)
        return;
    QFont font(style.fontFace);
    font.setPixelSize(size);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    // (x, y) is the top-left of the line; a path places text on its baseline.
    const qreal ascent = QFontMetricsF(font).ascent();
    QPainterPath path;
    path.addText(QPointF(x, y + ascent), font, text);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setBrush(Qt::NoBrush);
    const QColor glow = QColor::fromRgba(colours::kGlow);
    for (int width = 1; width <= 7; ++width) {
        painter.setPen(QPen(glow, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.fillPath(path, Qt::white);
    painter.restore();
}
