#include "GlowText.h"

#include "DrawStyle.h"
#include "WidgetColours.h"

#include <QCache>
#include <QFontMetricsF>
#include <QMultiHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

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

// Stroking a text outline seven times costs milliseconds per caption (some tens for a
// window title in a CJK face), far too much for every repaint of a bar or a tab strip.
// The glow is drawn once per text, size, face and pixel ratio on a transparent image and
// then blended in one copy; that gives the same pixels, since blending is associative,
// up to rounding by one unit. Images can be drawn ahead on a worker (GlowTextPreparation);
// the cache is shared between threads, and its images are shared so that an eviction
// cannot free one that is being drawn.
struct GlowImage
{
    QImage image;   // premultiplied, device pixels
    QPoint origin;  // logical offset of the image's top-left from the line's top-left
};
using SharedGlow = std::shared_ptr<const GlowImage>;

struct GlowCache
{
    std::mutex mutex;
    std::condition_variable prepared; // signalled when a key leaves `preparing`
    QCache<QString, SharedGlow> images{8 * 1024 * 1024}; // cost in bytes
    QMultiHash<QString, const void *> preparing;       // keys a worker will still draw, by worker
};

GlowCache &Cache()
{
    static GlowCache cache;
    return cache;
}

QString GlowKey(const DrawStyle &style, const QString &text, int size, qreal ratio)
{
    return QStringLiteral("%1\x1f%2\x1f%3\x1f").arg(style.fontFace).arg(size).arg(ratio) + text;
}

// Draws the glow image of a text; none when the text has no outline.
SharedGlow RenderGlow(const DrawStyle &style, const QString &text, int size, qreal ratio)
{
    const QPainterPath path = TextPath(style, text, size);
    const QRect bounds = path.boundingRect().adjusted(-kWidestPen, -kWidestPen, kWidestPen, kWidestPen).toAlignedRect();
    if (bounds.isEmpty())
        return nullptr;
    auto glow = std::make_shared<GlowImage>();
    glow->origin = bounds.topLeft();
    glow->image = QImage(bounds.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    glow->image.setDevicePixelRatio(ratio);
    glow->image.fill(Qt::transparent);
    {
        QPainter painter(&glow->image);
        painter.translate(-bounds.topLeft());
        PaintGlow(painter, path);
    }
    return glow;
}

// Keeps an image in the cache; false when it is larger than the whole cache.
bool Keep(GlowCache &cache, const QString &key, const SharedGlow &glow)
{
    return cache.images.insert(key, new SharedGlow(glow), glow->image.sizeInBytes());
}

SharedGlow CachedGlow(const DrawStyle &style, const QString &text, int size, qreal ratio)
{
    GlowCache &cache = Cache();
    const QString key = GlowKey(style, text, size, ratio);
    {
        std::unique_lock lock(cache.mutex);
        // A worker already drawing it is nearer the end than a fresh start here.
        cache.prepared.wait(lock, [&] { return !cache.preparing.contains(key); });
        if (const SharedGlow *found = cache.images.object(key))
            return *found;
    }
    SharedGlow glow = RenderGlow(style, text, size, ratio);
    if (!glow)
        return nullptr;
    std::lock_guard lock(cache.mutex);
    if (!Keep(cache, key, glow))
        return nullptr; // larger than the whole cache: drawn directly
    return glow;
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
        if (const SharedGlow glow = CachedGlow(style, text, size, ratio)) {
            painter.drawImage(QPoint(x, y) + glow->origin, glow->image);
            return;
        }
    }
    painter.save();
    painter.translate(x, y);
    PaintGlow(painter, TextPath(style, text, size));
    painter.restore();
}

GlowTextPreparation::GlowTextPreparation(const DrawStyle &style, const QStringList &texts, int size, qreal ratio)
{
    GlowCache &cache = Cache();
    QStringList keys;
    {
        std::lock_guard lock(cache.mutex);
        for (const QString &text : texts) {
            const QString key = GlowKey(style, text, size, ratio);
            if (text.isEmpty() || size <= 0 || cache.images.contains(key) || cache.preparing.contains(key))
                continue;
            cache.preparing.insert(key, this);
            keys.push_back(key);
            m_texts.push_back(text);
        }
    }
    if (m_texts.isEmpty())
        return;
    const QString face = style.fontFace;
    m_worker = std::thread([this, face, keys, size, ratio] {
        DrawStyle workerStyle;
        workerStyle.fontFace = face;
        GlowCache &cache = Cache();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            SharedGlow glow;
            if (!m_stop.load())
                glow = RenderGlow(workerStyle, m_texts[i], size, ratio);
            std::lock_guard lock(cache.mutex);
            if (glow)
                Keep(cache, keys[i], glow);
            cache.preparing.remove(keys[i], this);
            cache.prepared.notify_all();
        }
    });
}

GlowTextPreparation::~GlowTextPreparation()
{
    m_stop = true;
    if (m_worker.joinable())
        m_worker.join();
}
