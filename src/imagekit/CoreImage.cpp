/*
 * Carries pixels between QImage and the core codecs, without copying where the formats match, and
 * sends codec messages to the Qt log. AdoptBuffer takes over a decoded buffer and leaves the
 * freeing to the QImage. ImageView goes the other way: it lends out an image's rows and itself
 * keeps any converted copy and the colour table alive. PadColourTable uses such a view to let the
 * core work out the missing colours.
 */
#include "CoreImage.h"

#include "core/CodecSupport.h"

#include <cstdlib>

Q_LOGGING_CATEGORY(lcImageKit, "tervio.imagekit", QtWarningMsg)

namespace imagekit {

namespace {

void LogCodecMessage(const char *message)
{
    // The text is passed through "%s" so that a percent sign in it is not read as a format.
    qCDebug(lcImageKit, "%s", message);
}

// The codecs report into the program's logging from the start.
const bool kCodecLogInstalled = (core::SetCodecLog(LogCodecMessage), true);

void FreePixels(void *pixels)
{
    std::free(pixels);
}

} // namespace

QImage::Format QtFormatOf(core::PixelFormat format)
{
    switch (format) {
    case core::PixelFormat::Grey8:
        return QImage::Format_Grayscale8;
    case core::PixelFormat::Indexed8:
        return QImage::Format_Indexed8;
    case core::PixelFormat::Rgb888:
        return QImage::Format_RGB888;
    case core::PixelFormat::Argb32:
        return QImage::Format_ARGB32;
    }
    return QImage::Format_Invalid;
}

QImage AdoptBuffer(core::PixelBuffer &&buffer)
{
    (void)kCodecLogInstalled;
    if (buffer.IsNull())
        return {};
    // Size, stride, format and colours are read before Release() gives the pixels away.
    const int width = buffer.Width();
    const int height = buffer.Height();
    const qsizetype stride = static_cast<qsizetype>(buffer.Stride());
    const QImage::Format format = QtFormatOf(buffer.Format());
    QList<QRgb> colours(buffer.colourTable.begin(), buffer.colourTable.end());
    uint8_t *pixels = buffer.Release();
    QImage image(pixels, width, height, stride, format, FreePixels, pixels);
    if (image.isNull()) {
        // A null QImage does not run its cleanup function, so the pixels must be freed here. For a
        // valid image FreePixels does it, and a second free would corrupt the heap.
        std::free(pixels);
        return {};
    }
    if (format == QImage::Format_Indexed8)
        image.setColorTable(colours);
    return image;
}

QImage AllocateImage(int64_t width, int64_t height, QImage::Format format)
{
    // The check sees the full 64-bit values, before the casts to int could cut them.
    if (!core::DimensionsAllowed(width, height))
        return {};
    // QImage reports a failed allocation as a null image rather than throwing.
    return QImage(static_cast<int>(width), static_cast<int>(height), format);
}

ImageView::ImageView(const QImage &image, bool keepAlpha)
{
    if (image.isNull())
        return;
    const QImage *source = &image;
    core::PixelFormat format = core::PixelFormat::Rgb888;
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        format = core::PixelFormat::Grey8;
        break;
    case QImage::Format_Indexed8:
        format = core::PixelFormat::Indexed8;
        m_colours = image.colorTable();
        break;
    case QImage::Format_RGB888:
        break;
    case QImage::Format_ARGB32:
        format = core::PixelFormat::Argb32;
        break;
    default:
        // The copy is kept in a member because the view still points into its rows after the
        // constructor returns.
        m_converted = image.convertToFormat(
            keepAlpha && image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB888);
        if (m_converted.isNull())
            return;
        format = m_converted.format() == QImage::Format_ARGB32 ? core::PixelFormat::Argb32 : core::PixelFormat::Rgb888;
        source = &m_converted;
        break;
    }
    m_view.pixels = source->constBits();
    m_view.width = source->width();
    m_view.height = source->height();
    m_view.stride = static_cast<size_t>(source->bytesPerLine());
    m_view.format = format;
    // The pointer leads into the member list, which lives as long as the view; QRgb is a 32-bit
    // unsigned integer, so the entries need no conversion.
    m_view.colours = m_colours.isEmpty() ? nullptr : reinterpret_cast<const uint32_t *>(m_colours.constData());
    m_view.colourCount = static_cast<int>(m_colours.size());
}

void PadColourTable(QImage &indexed)
{
    if (indexed.format() != QImage::Format_Indexed8)
        return;
    const std::vector<uint32_t> table = core::CoveringColourTable(ImageView(indexed).View());
    // Setting the table detaches shared pixels, so it is done only when the length differs.
    if (static_cast<qsizetype>(table.size()) != indexed.colorCount())
        indexed.setColorTable(QList<QRgb>(table.begin(), table.end()));
}

} // namespace imagekit
