#include "Picture.h"

#include "CoreImage.h"

#include "core/AtomicFile.h"
#include "core/CodecSupport.h"
#include "core/JpegCodec.h"
#include "core/PictureCodec.h"
#include "core/PixelConversion.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <fcntl.h>
#include <cstring>

namespace imagekit {

using core::ImageType;

namespace {

// Brings any QImage to one of the four formats a Picture holds.
QImage Normalised(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_Invalid:
        return {};
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB888:
    case QImage::Format_ARGB32:
        return image;
    case QImage::Format_Indexed8: {
        QImage indexed = image;
        PadColourTable(indexed);
        return indexed;
    }
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return image.convertToFormat(QImage::Format_Indexed8);
    case QImage::Format_Grayscale16:
        return image.convertToFormat(QImage::Format_Grayscale8);
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    }
}

int BytesPerPixel(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB888:
        return 3;
    case QImage::Format_ARGB32:
        return 4;
    default:
        return 1;
    }
}

// Index i of x in a nearest-neighbour resample from `from` to `to` pixels: the source
// pixel whose span holds the centre of destination pixel i, that is
// floor((i + 0.5) * from / to), computed exactly in integers and clamped to the picture.
std::vector<int> NearestMap(int from, int to)
{
    std::vector<int> map(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        const int64_t source = ((2 * static_cast<int64_t>(i) + 1) * from) / (2 * static_cast<int64_t>(to));
        map[static_cast<size_t>(i)] = static_cast<int>(std::min<int64_t>(source, from - 1));
    }
    return map;
}

// Moves each pixel of `source` to `target` at `place(x, y)`; both pictures have the same
// number of bytes per pixel.
template<class Place> void MovePixels(const QImage &source, QImage &target, Place place)
{
    const int bytes = BytesPerPixel(source);
    for (int y = 0; y < source.height(); ++y) {
        const uchar *src = source.constScanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            const QPoint to = place(x, y);
            std::memcpy(target.scanLine(to.y()) + static_cast<size_t>(to.x()) * bytes,
                src + static_cast<size_t>(x) * bytes, static_cast<size_t>(bytes));
        }
    }
}

// Puts converted pixels in place of the image's, without a copy; false (the image as
// it was) when the conversion had no memory.
bool ReplacePixels(QImage &image, core::PixelBuffer &&converted)
{
    QImage result = AdoptBuffer(std::move(converted));
    if (result.isNull())
        return false;
    image = std::move(result);
    return true;
}

} // namespace

Picture::Picture(int width, int height, int bpp)
{
    QImage::Format format;
    switch (bpp) {
    case 8:
        format = QImage::Format_Grayscale8;
        break;
    case 24:
        format = QImage::Format_RGB888;
        break;
    case 32:
        format = QImage::Format_ARGB32;
        break;
    default:
        return;
    }
    m_image = AllocateImage(width, height, format);
    if (!m_image.isNull())
        m_image.fill(0);
}

Picture::Picture(const QImage &image, int dpiX, int dpiY) : m_image(Normalised(image))
{
    SetDpi(dpiX, dpiY);
}

Picture::Picture(const Picture &other)
    : m_image(other.Kept()), m_dpiX(other.m_dpiX), m_dpiY(other.m_dpiY), m_jpegQuality(other.m_jpegQuality)
{
}

Picture::Picture(Picture &&other) noexcept
    : m_image(other.IsBorrowing() ? other.Kept() : std::move(other.m_image)), m_dpiX(other.m_dpiX), m_dpiY(other.m_dpiY),
      m_jpegQuality(other.m_jpegQuality)
{
}

Picture &Picture::operator=(const Picture &other)
{
    if (this != &other) {
        m_image = other.Kept();
        m_borrowedRows = nullptr;
        m_dpiX = other.m_dpiX;
        m_dpiY = other.m_dpiY;
        m_jpegQuality = other.m_jpegQuality;
    }
    return *this;
}

Picture &Picture::operator=(Picture &&other) noexcept
{
    if (this != &other) {
        m_image = other.IsBorrowing() ? other.Kept() : std::move(other.m_image);
        m_borrowedRows = nullptr;
        m_dpiX = other.m_dpiX;
        m_dpiY = other.m_dpiY;
        m_jpegQuality = other.m_jpegQuality;
    }
    return *this;
}

Picture Picture::Borrow(const uint8_t *pixels, int width, int height, int stride, int channels, int dpiX, int dpiY)
{
    if (!pixels || width <= 0 || height <= 0 || (channels != 1 && channels != 3)
        || stride < static_cast<int64_t>(width) * channels)
        return FromPixels(pixels, width, height, stride, channels, dpiX, dpiY);
    // A QImage over const rows is read-only: writing through it detaches first.
    const QImage rows(pixels, width, height, stride, channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    return Picture(rows, dpiX, dpiY, pixels);
}

Picture::Picture(const QImage &borrowedRows, int dpiX, int dpiY, const uint8_t *rows)
    : m_image(borrowedRows), m_borrowedRows(rows)
{
    SetDpi(dpiX, dpiY);
}

Picture Picture::FromPixels(const uint8_t *pixels, int width, int height, int stride, int channels, int dpiX, int dpiY)
{
    Picture picture;
    if (!pixels || (channels != 1 && channels != 3 && channels != 4) || width <= 0 || height <= 0
        || stride < static_cast<int64_t>(width) * channels)
        return picture;
    const QImage::Format format = channels == 1 ? QImage::Format_Grayscale8
        : channels == 3                         ? QImage::Format_RGB888
                                                : QImage::Format_ARGB32;
    QImage image = AllocateImage(width, height, format);
    if (image.isNull())
        return picture;
    for (int y = 0; y < height; ++y) {
        const uint8_t *src = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
        uchar *dst = image.scanLine(y);
        if (channels != 4) {
            std::memcpy(dst, src, static_cast<size_t>(width) * channels);
            continue;
        }
        QRgb *rgb = reinterpret_cast<QRgb *>(dst);
        for (int x = 0; x < width; ++x, src += 4)
            rgb[x] = qRgba(src[0], src[1], src[2], src[3]);
    }
    picture.m_image = std::move(image);
    picture.SetDpi(dpiX, dpiY);
    return picture;
}

bool Picture::Load(const QString &path, ImageType type)
{
    return LoadFile(path, type, false);
}

bool Picture::LoadGrey(const QString &path, ImageType type)
{
    return LoadFile(path, type, true) && GrayScale();
}

bool Picture::LoadFile(const QString &path, ImageType type, bool grey)
{
    Clear();
    if (path.startsWith(QLatin1Char(':'))) {
        // The program's own resources are read through Qt.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        return Decode(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size()), type,
                      grey);
    }
    // The core reads regular files only, so that a folder, a FIFO or a device given a
    // picture's name fails at once instead of blocking or reading forever.
    core::PixelBuffer decoded;
    if (path.isEmpty() || !core::LoadPictureFile(QFile::encodeName(path).toStdString(), type, decoded, grey))
        return false;
    return Adopt(std::move(decoded));
}

bool Picture::Adopt(core::PixelBuffer &&decoded)
{
    const int dpiX = decoded.dpiX;
    const int dpiY = decoded.dpiY;
    // The decoded pixels become the picture's without a copy.
    m_image = AdoptBuffer(std::move(decoded));
    if (m_image.isNull())
        return false;
    SetDpi(dpiX, dpiY);
    return true;
}

bool Picture::LoadMemory(const uint8_t *data, size_t size, ImageType type)
{
    return Decode(data, size, type, false);
}

bool Picture::Decode(const uint8_t *data, size_t size, ImageType type, bool grey)
{
    Clear();
    core::PixelBuffer decoded;
    if (!core::DecodePicture(data, size, type, decoded, grey))
        return false;
    return Adopt(std::move(decoded));
}

bool Picture::LoadMemory(const QByteArray &data, ImageType type)
{
    return LoadMemory(reinterpret_cast<const uint8_t *>(data.constData()), static_cast<size_t>(data.size()), type);
}

bool Picture::LoadResource(const QString &resourcePath)
{
    Clear();
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return LoadMemory(file.readAll(), ImageType::None);
}

namespace {

// Puts a saved picture in place for good: QSaveFile flushes the file to disk before
// it takes the name; the folder is flushed after, so that the name lasts as well.
bool CommitDurably(QSaveFile &file, const QString &path)
{
    if (!file.commit())
        return false;
    core::SyncFolderOf(QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString());
    return true;
}

} // namespace

bool Picture::Save(const QString &path, ImageType type) const
{
    if (!IsValid())
        return false;
    if (type == ImageType::Jpeg)
        return SaveJpegStreaming(path);
    // Encode first: a picture that cannot be encoded never touches the file system.
    std::vector<uint8_t> bytes;
    if (!SaveMemory(bytes, type))
        return false;
    // QSaveFile writes a temporary file beside the target and renames it over the
    // target on commit; without a commit the temporary file is removed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const qint64 size = static_cast<qint64>(bytes.size());
    if (file.write(reinterpret_cast<const char *>(bytes.data()), size) != size) {
        file.cancelWriting();
        return false;
    }
    return CommitDurably(file, path);
}

bool Picture::SaveJpegStreaming(const QString &path) const
{
    // Every photograph takes this path, so its bytes go to the file while the encoder
    // produces them, and the kernel is asked to start writing them to disk at once:
    // by the time the encoder is done most of the file is already there, and the
    // durability sync at commit has little left to wait for. Still all or nothing: the
    // bytes go to a temporary file that only a complete commit puts in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int fd = file.handle();
    constexpr qint64 kWritebackStep = 512 * 1024;
    qint64 written = 0;
    qint64 scheduled = 0;
    const core::ByteSink sink = [&](const uint8_t *data, size_t size) {
        const qint64 length = static_cast<qint64>(size);
        if (file.write(reinterpret_cast<const char *>(data), length) != length)
            return false;
        written += length;
        if (fd >= 0 && written - scheduled >= kWritebackStep && file.flush()) {
            ::sync_file_range(fd, scheduled, written - scheduled, SYNC_FILE_RANGE_WRITE);
            scheduled = written;
        }
        return true;
    };
    if (!core::EncodeJpeg(ImageView(m_image, false).View(), m_dpiX, m_dpiY, m_jpegQuality, sink)) {
        file.cancelWriting();
        return false;
    }
    return CommitDurably(file, path);
}

bool Picture::SaveMemory(std::vector<uint8_t> &out, ImageType type) const
{
    out.clear();
    if (!IsValid())
        return false;
    // JPEG and TIFF carry no alpha; BMP and PNG keep it.
    const bool keepAlpha = type == ImageType::Bmp || type == ImageType::Png;
    const ImageView view(m_image, keepAlpha);
    return !view.IsNull() && core::EncodePicture(view.View(), type, m_dpiX, m_dpiY, m_jpegQuality, out);
}

ImageType Picture::DetectType(const uint8_t *data, size_t size)
{
    return core::DetectImageType(data, size);
}

void Picture::Clear()
{
    m_image = QImage();
    m_dpiX = core::kDefaultDpi;
    m_dpiY = core::kDefaultDpi;
    m_jpegQuality = 75;
}

int Picture::Bpp() const
{
    switch (m_image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Indexed8:
        return 8;
    case QImage::Format_RGB888:
        return 24;
    case QImage::Format_ARGB32:
        return 32;
    default:
        return 0;
    }
}

bool Picture::IsGrey() const
{
    if (m_image.format() == QImage::Format_Grayscale8)
        return true;
    return m_image.format() == QImage::Format_Indexed8 && core::IsGreyPicture(ImageView(m_image).View());
}

void Picture::SetDpi(int dpiX, int dpiY)
{
    m_dpiX = dpiX > 0 ? dpiX : core::kDefaultDpi;
    m_dpiY = dpiY > 0 ? dpiY : core::kDefaultDpi;
}

void Picture::SetJpegQuality(int quality)
{
    m_jpegQuality = std::clamp(quality, 1, 100);
}

bool Picture::Resample(int newWidth, int newHeight, ResampleMode mode)
{
    if (!IsValid() || newWidth <= 0 || newHeight <= 0)
        return false;
    QImage result;
    if (mode == ResampleMode::Nearest) {
        result = AllocateImage(newWidth, newHeight, m_image.format());
        if (result.isNull())
            return false;
        if (m_image.format() == QImage::Format_Indexed8)
            result.setColorTable(m_image.colorTable());
        const std::vector<int> columns = NearestMap(m_image.width(), newWidth);
        const std::vector<int> rows = NearestMap(m_image.height(), newHeight);
        const int bytes = BytesPerPixel(m_image);
        for (int y = 0; y < newHeight; ++y) {
            const uchar *src = m_image.constScanLine(rows[static_cast<size_t>(y)]);
            uchar *dst = result.scanLine(y);
            if (bytes == 1) {
                for (int x = 0; x < newWidth; ++x)
                    dst[x] = src[columns[static_cast<size_t>(x)]];
            } else if (bytes == 4) {
                const quint32 *from = reinterpret_cast<const quint32 *>(src);
                quint32 *to = reinterpret_cast<quint32 *>(dst);
                for (int x = 0; x < newWidth; ++x)
                    to[x] = from[columns[static_cast<size_t>(x)]];
            } else {
                for (int x = 0; x < newWidth; ++x, dst += 3) {
                    const uchar *p = src + 3 * static_cast<size_t>(columns[static_cast<size_t>(x)]);
                    dst[0] = p[0];
                    dst[1] = p[1];
                    dst[2] = p[2];
                }
            }
        }
    } else {
        if (!core::DimensionsAllowed(newWidth, newHeight))
            return false;
        QImage source = m_image;
        const bool grey = IsGrey();
        if (source.format() == QImage::Format_Indexed8)
            source = source.convertToFormat(grey
                    ? QImage::Format_Grayscale8
                    : (source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB888));
        // Qt averages the covered area when shrinking and interpolates when enlarging.
        result = source.scaled(newWidth, newHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (result.isNull())
            return false;
        result = grey ? result.convertToFormat(QImage::Format_Grayscale8) : Normalised(result);
        if (result.isNull() || result.size() != QSize(newWidth, newHeight))
            return false;
    }
    m_image = std::move(result);
    return true;
}

bool Picture::RotateLeft()
{
    return RotateQuarter(true);
}

bool Picture::RotateRight()
{
    return RotateQuarter(false);
}

bool Picture::RotateQuarter(bool left)
{
    if (!IsValid())
        return false;
    QImage result = AllocateImage(m_image.height(), m_image.width(), m_image.format());
    if (result.isNull())
        return false;
    result.setColorTable(m_image.colorTable());
    const int width = m_image.width();
    const int height = m_image.height();
    if (left)
        MovePixels(m_image, result, [width](int x, int y) { return QPoint(y, width - 1 - x); });
    else
        MovePixels(m_image, result, [height](int x, int y) { return QPoint(height - 1 - y, x); });
    m_image = std::move(result);
    std::swap(m_dpiX, m_dpiY);
    return true;
}

bool Picture::Crop(const QRect &rect)
{
    if (!IsValid())
        return false;
    const QRect clipped = rect.normalized().intersected(m_image.rect());
    if (clipped.isEmpty())
        return false;
    QImage result = m_image.copy(clipped);
    if (result.isNull())
        return false;
    m_image = std::move(result);
    return true;
}

bool Picture::Flip()
{
    if (!IsValid())
        return false;
    const size_t rowBytes = static_cast<size_t>(m_image.width()) * BytesPerPixel(m_image);
    std::vector<uchar> temp(rowBytes);
    for (int top = 0, bottom = m_image.height() - 1; top < bottom; ++top, --bottom) {
        uchar *a = m_image.scanLine(top);
        uchar *b = m_image.scanLine(bottom);
        std::memcpy(temp.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, temp.data(), rowBytes);
    }
    return true;
}

bool Picture::GrayScale()
{
    if (!IsValid())
        return false;
    if (m_image.format() == QImage::Format_Grayscale8)
        return true;
    return ReplacePixels(m_image, core::ConvertToGrey(ImageView(m_image).View()));
}

bool Picture::SetBpp(int bpp)
{
    if (!IsValid())
        return false;
    if (bpp == 8)
        return GrayScale();
    if (bpp != 24)
        return false;
    if (m_image.format() == QImage::Format_RGB888)
        return true;
    return ReplacePixels(m_image, core::ConvertToRgb(ImageView(m_image).View()));
}

} // namespace imagekit
