#include "GlowText.h"

#include "DrawStyle.h"
#include "WidgetColours.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <memory>

namespace {

constexpr int kWidestPen = 7;

// The text outline with its line's top-left at (0, 0).
QPainterPath TextPath(const DrawStyle &style, const QString &text, int size)
{
    QFont font(style.fontFace);
    font.setPixelSize(size);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    // A path places text on its baseline.
    QPainterPath path;
    path.addText(QPointF(0, QFontMetricsF(font).ascent()), font, text);
    return path;
}

void PaintGlow(QPainter &painter, const QPainterPath &path)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setBrush(Qt::NoBrush);
    const QColor glow = QColor::fromRgba(colours::kGlow);
    for (int width = 1; width <= kWidestPen; ++width) {
        painter.setPen(QPen(glow, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.fillPath(path, Qt::white);
}

// Stroking a text outline seven times costs milliseconds per caption, far too much
// for every repaint of a bar or a tab strip. The glow is drawn once per text, size,
// face and pixel ratio on a transparent image and then blended in one copy; that
// gives the same pixels, since blending is associative, up to rounding by one unit.
struct GlowImage
{
    QImage image;   // premultiplied, device pixels
    QPoint origin;  // logical offset of the image's top-left from the line's top-left
};

QCache<QString, GlowImage> &Cache()
{
    static QCache<QString, GlowImage> cache(8 * 1024 * 1024); // cost in bytes
    return cache;
}

const GlowImage *CachedGlow(const DrawStyle &style, const QString &text, int size, qreal ratio)
{
    const QString key = QStringLiteral("%1\x1f%2\x1f%3\x1f").arg(style.fontFace).arg(size).arg(ratio) + text;
    if (const GlowImage *found = Cache().object(key))
        return found;
    const QPainterPath path = TextPath(style, text, size);
    const QRect bounds = path.boundingRect().adjusted(-kWidestPen, -kWidestPen, kWidestPen, kWidestPen).toAlignedRect();
    if (bounds.isEmpty())
        return nullptr;
    auto glow = std::make_unique<GlowImage>();
    glow->origin = bounds.topLeft();
    glow->image = QImage(bounds.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    glow->image.setDevicePixelRatio(ratio);
    glow->image.fill(Qt::transparent);
    {
        QPainter painter(&glow->image);
        painter.translate(-bounds.topLeft());
        PaintGlow(painter, path);
    }
    const qsizetype cost = glow->image.sizeInBytes();
    const GlowImage *raw = glow.get();
    if (!Cache().insert(key, glow.release(), cost))
        return nullptr; // larger than the whole cache: drawn directly
    return raw;
}

bool IsIntegerTranslation(const QTransform &t)
{
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

} // namespace

void DrawGlowText(const DrawStyle &style, QPainter &painter, const QString &text, int x, int y, int size)
{
    if (text.isEmpty() || size <= 0)
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (IsIntegerTranslation(painter.worldTransform())) {
        if (const GlowImage *glow = CachedGlow(style, text, size, ratio)) {
            painter.drawImage(QPoint(x, y) + glow->origin, glow->image);
            return;
        }
    }
    painter.save();
    painter.translate(x, y);
    PaintGlow(painter, TextPath(style, text, size));
    painter.restore();
}
