#include "GlowText.h"

#include "DrawStyle.h"
#include "FontSubstitutes.h"
#include "WidgetColours.h"
#include "platform/Paths.h"
#include "platform/ThreadPriority.h"

#include <QCache>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QMultiHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr int kWidestPen = 7;

// The text outline with its line's top-left at (0, 0).
QPainterPath TextPath(const DrawStyle &style, const QString &text, int size)
{
    const QFont font = StyleFaceFont(style, size);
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
    QImage image;     // premultiplied, device pixels
    QPoint origin;    // logical offset of the image's top-left from the line's top-left
    int advance = 0;  // the text's advance in its font (whole logical pixels)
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
    glow->advance = QFontMetrics(StyleFaceFont(style, size)).horizontalAdvance(text);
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

// Glow images are also kept between runs, in the user's cache folder, so that a start
// after the first copies a window's title instead of stroking it again (stroking a CJK
// title costs as much as building the whole main window). A stored image is named after
// everything it was drawn from: the text, size and pixel ratio, the face and the font
// file that face comes to (path, size and time, so a font update draws anew), and the Qt
// version. A file that is short, damaged or of another shape is ignored and replaced.
constexpr char kStoredMagic[8] = {'T', 'V', 'G', 'L', 'O', 'W', '2', '\0'};

// Larger images (a text far longer than any caption) are not kept.
constexpr qint64 kLargestStored = 8 * 1024 * 1024;

struct StoredHeader
{
    char magic[8];
    qint32 width, height, originX, originY;
    qint32 ratioMilli;
    qint32 advance;
};

// The font file fontconfig gives for the face (after the program's own substitutes), as
// "path|index|size|mtime"; empty when there is none.
QByteArray ReadFontFileStamp(const QString &face)
{
    const MatchedFace match = MatchFace(InterfaceFont(face).families().front());
    FcChar8 *file = nullptr;
    int index = 0;
    struct stat st
    {
    };
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file ||
        ::stat(reinterpret_cast<const char *>(file), &st) != 0)
        return {};
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    return QByteArray(reinterpret_cast<const char *>(file)) + '|' + QByteArray::number(index) + '|' +
           QByteArray::number(qint64(st.st_size)) + '|' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec));
}

// The stamp of a face as first read in this run: a run keeps the font files Qt opened
// at its start, and matching a face is a search through every font of the desktop.
QByteArray FontFileStamp(const QString &face)
{
    static std::mutex mutex;
    static QHash<QString, QByteArray> stamps;
    std::lock_guard lock(mutex);
    auto found = stamps.constFind(face);
    if (found == stamps.constEnd())
        found = stamps.insert(face, ReadFontFileStamp(face));
    return *found;
}

QString StoredPath(const DrawStyle &style, const QString &text, int size, qreal ratio)
{
    const QByteArray fontStamp = FontFileStamp(style.fontFace);
    if (fontStamp.isEmpty())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(kStoredMagic, sizeof kStoredMagic));
    hash.addData(qVersion());
    hash.addData(fontStamp);
    hash.addData(GlowKey(style, text, size, ratio).toUtf8());
    return platform::UserTempFolder() + QStringLiteral("glow/") + QString::fromLatin1(hash.result().toHex().left(40)) +
           QStringLiteral(".glow");
}

SharedGlow ReadStoredGlow(const QString &path, qreal ratio)
{
    if (path.isEmpty())
        return nullptr;
    // Only a regular file of the store's own, never through a link or from a pipe.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    QFile file;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    const QByteArray bytes = file.read(kLargestStored + qint64(sizeof(StoredHeader)));
    StoredHeader header{};
    if (bytes.size() < qsizetype(sizeof header))
        return nullptr;
    std::memcpy(&header, bytes.constData(), sizeof header);
    const qint64 pixels = qint64(header.width) * header.height;
    if (std::memcmp(header.magic, kStoredMagic, sizeof kStoredMagic) != 0 || header.width <= 0 || header.height <= 0 ||
        header.width > 16384 || header.height > 16384 || header.ratioMilli != qRound(ratio * 1000) ||
        header.advance < 0 || header.advance > 65536 ||
        bytes.size() != qsizetype(sizeof header) + pixels * 4)
        return nullptr;
    auto glow = std::make_shared<GlowImage>();
    glow->origin = QPoint(header.originX, header.originY);
    glow->advance = header.advance;
    glow->image = QImage(header.width, header.height, QImage::Format_ARGB32_Premultiplied);
    if (glow->image.isNull())
        return nullptr;
    for (int y = 0; y < header.height; ++y)
        std::memcpy(glow->image.scanLine(y), bytes.constData() + sizeof header + qsizetype(y) * header.width * 4,
                    size_t(header.width) * 4);
    glow->image.setDevicePixelRatio(ratio);
    // The file's time says when it was last used, for the pruning below.
    ::futimens(file.handle(), nullptr);
    return glow;
}

// Stores the image beside the others: written to a file of its own and renamed, so that
// a reader never sees half of it. Failures only mean it is drawn again next time.
void StoreGlow(const QString &path, const GlowImage &glow, qreal ratio)
{
    if (path.isEmpty())
        return;
    // The store's folder must be a folder of its own, not a link to somewhere else.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    struct stat st{};
    if (::lstat(folder.constData(), &st) != 0 && ::mkdir(folder.constData(), S_IRWXU) != 0)
        return;
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    const QImage &image = glow.image;
    StoredHeader header{};
    std::memcpy(header.magic, kStoredMagic, sizeof kStoredMagic);
    header.width = image.width();
    header.height = image.height();
    header.originX = glow.origin.x();
    header.originY = glow.origin.y();
    header.ratioMilli = qRound(ratio * 1000);
    header.advance = glow.advance;
    QByteArray bytes(reinterpret_cast<const char *>(&header), sizeof header);
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    // A new file under a name nobody can guess, never through a link planted there.
    const QString temporary =
        path + QStringLiteral(".%1.part").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    const int fd = ::open(QFile::encodeName(temporary).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
    } else if (file.write(bytes) == bytes.size() && file.flush()) {
        file.close();
        if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0)
            return;
    }
    file.close();
    ::unlink(QFile::encodeName(temporary).constData());
}

// A stored glow that no window has used for this long belongs to a caption, font, Qt or
// store format no longer in use; a part file this old was left by a run that ended while
// writing it.
constexpr qint64 kStoredUnusedDays = 60;
constexpr qint64 kPartFileHours = 1;

// Prunes the store once a run, from the first preparation that has finished.
void PruneStoredGlowsOnce()
{
    static std::once_flag pruned;
    std::call_once(pruned, [] { PruneStoredGlows(); });
}

// The glow of a text: the stored image when there is one, else drawn now and stored.
SharedGlow StoredOrRenderedGlow(const DrawStyle &style, const QString &text, int size, qreal ratio)
{
    const QString path = StoredPath(style, text, size, ratio);
    if (SharedGlow stored = ReadStoredGlow(path, ratio))
        return stored;
    SharedGlow glow = RenderGlow(style, text, size, ratio);
    if (glow && glow->image.sizeInBytes() <= kLargestStored)
        StoreGlow(path, *glow, ratio);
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
    SharedGlow glow = StoredOrRenderedGlow(style, text, size, ratio);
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

int GlowTextAdvance(const DrawStyle &style, const QString &text, int size, qreal ratio)
{
    if (text.isEmpty() || size <= 0)
        return 0;
    if (const SharedGlow glow = CachedGlow(style, text, size, ratio))
        return glow->advance;
    return QFontMetrics(StyleFaceFont(style, size)).horizontalAdvance(text);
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
        platform::LowerThisThreadsPriority();
        DrawStyle workerStyle;
        workerStyle.fontFace = face;
        GlowCache &cache = Cache();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            SharedGlow glow;
            if (!m_stop.load())
                glow = StoredOrRenderedGlow(workerStyle, m_texts[i], size, ratio);
            std::lock_guard lock(cache.mutex);
            if (glow)
                Keep(cache, keys[i], glow);
            cache.preparing.remove(keys[i], this);
            cache.prepared.notify_all();
        }
        // Qt's font tables (every family of the desktop with its styles) are shared
        // by all threads and filled on first use; filled here, the window's own first
        // texts find them ready. Listing the families fills them without opening a
        // face, which would be this thread's own.
        if (!m_stop.load())
            QFontDatabase::families();
        if (!m_stop.load())
            PruneStoredGlowsOnce();
    });
}

void PruneStoredGlows()
{
    const QDir folder(platform::UserTempFolder() + QStringLiteral("glow"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.glow"), QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        const qint64 age = file.lastModified().toUTC().secsTo(now);
        const bool part = file.suffix() == QLatin1String("part");
        if (age > (part ? kPartFileHours * 3600 : kStoredUnusedDays * 86400))
            QFile::remove(file.filePath());
    }
}

GlowTextPreparation::~GlowTextPreparation()
{
    m_stop = true;
    if (m_worker.joinable())
        m_worker.join();
}

void ForgetGlowImagesInMemory()
{
    GlowCache &cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.images.clear();
}
