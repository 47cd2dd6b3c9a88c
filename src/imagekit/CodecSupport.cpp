/*
 * Keeps the process-wide decode limits, and supplies size checks, DPI conversions, colour table
 * repair and grey helpers. Limits enter through SetDecodeLimits and are read back by
 * DimensionsAllowed, which AllocateImage asks before it requests memory. PadColourTable relies on
 * the index scan in CoveringColourTable, and EncodableImage chooses between the caller's picture
 * and a converted one.
 */
#include "CodecSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>

Q_LOGGING_CATEGORY(lcImageKit, "tervio.imagekit", QtWarningMsg)

namespace imagekit {

namespace {
// Each limit is atomic by itself, but the three do not change as one: a reader running alongside
// SetDecodeLimits may see a mix of old and new values.
std::atomic<int> g_maxSide {DecodeLimits {}.maxSide};
std::atomic<int64_t> g_maxPixels {DecodeLimits {}.maxPixels};
std::atomic<int64_t> g_maxMemory {DecodeLimits {}.maxMemory};
constexpr int kMaxDpi = 65535;
} // namespace

DecodeLimits CurrentDecodeLimits()
{
    DecodeLimits limits;
    limits.maxSide = g_maxSide.load(std::memory_order_relaxed);
    limits.maxPixels = g_maxPixels.load(std::memory_order_relaxed);
    limits.maxMemory = g_maxMemory.load(std::memory_order_relaxed);
    return limits;
}

void SetDecodeLimits(const DecodeLimits &limits)
{
    g_maxSide.store(limits.maxSide, std::memory_order_relaxed);
    g_maxPixels.store(limits.maxPixels, std::memory_order_relaxed);
    g_maxMemory.store(limits.maxMemory, std::memory_order_relaxed);
}

bool DimensionsAllowed(int64_t width, int64_t height)
{
    const DecodeLimits limits = CurrentDecodeLimits();
    if (width <= 0 || height <= 0 || width > limits.maxSide || height > limits.maxSide)
        return false;
    // Both sides fit in an int here, so the 64-bit product cannot overflow.
    return width * height <= limits.maxPixels;
}

QImage AllocateImage(int64_t width, int64_t height, QImage::Format format)
{
    if (!DimensionsAllowed(width, height))
        return {};
    // QImage reports a failed allocation as a null image rather than throwing.
    return QImage(static_cast<int>(width), static_cast<int>(height), format);
}

int SaneDpi(double dpi)
{
    // From 0.5 to just below 65535.5, rounding lands in 1 to 65535. The finite test is needed
    // because NaN would slip past both comparisons.
    if (!std::isfinite(dpi) || dpi < 0.5 || dpi >= kMaxDpi + 0.5)
        return kDefaultDpi;
    return static_cast<int>(std::lround(dpi));
}

int DpiFromPixelsPerMetre(int64_t pixelsPerMetre)
{
    if (pixelsPerMetre <= 0)
        return kDefaultDpi;
    return SaneDpi(static_cast<double>(pixelsPerMetre) * 0.0254);
}

uint32_t PixelsPerMetreFromDpi(int dpi)
{
    if (dpi <= 0)
        dpi = kDefaultDpi;
    // Adding 127, half the divisor, rounds to nearest: 200 gives 2000127 / 254 = 7874.
    return static_cast<uint32_t>((static_cast<int64_t>(dpi) * 10000 + 127) / 254);
}

QList<QRgb> CoveringColourTable(const QImage &indexed)
{
    QList<QRgb> table = indexed.colorTable();
    if (indexed.format() != QImage::Format_Indexed8)
        return table;
    int maxIndex = -1;
    // The scan ends early once 255 is seen, as no 8-bit index can be higher.
    for (int y = 0; y < indexed.height() && maxIndex < 255; ++y) {
        const uchar *row = indexed.constScanLine(y);
        maxIndex = std::max<int>(maxIndex, *std::max_element(row, row + indexed.width()));
    }
    // A two-entry table with highest index 5 gains four blacks and ends with six entries.
    while (table.size() <= maxIndex)
        table.append(qRgb(0, 0, 0));
    return table;
}

void PadColourTable(QImage &indexed)
{
    if (indexed.format() != QImage::Format_Indexed8)
        return;
    QList<QRgb> table = CoveringColourTable(indexed);
    // An equal length means nothing was added, so the write, which would detach shared pixels, is
    // skipped.
    if (table.size() != indexed.colorCount())
        indexed.setColorTable(table);
}

bool IsGreyColourTable(const QList<QRgb> &table)
{
    return std::all_of(
        table.begin(), table.end(), [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); });
}

const QImage *EncodableImage(const QImage &source, QImage &converted, bool keepAlpha)
{
    if (source.isNull())
        return nullptr;
    switch (source.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Indexed8:
    case QImage::Format_RGB888:
    case QImage::Format_ARGB32:
        return &source;
    default:
        // The converted picture lives in the caller's object, so the returned pointer is good only
        // while that object is.
        converted = source.convertToFormat(keepAlpha && source.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                                 : QImage::Format_RGB888);
        return converted.isNull() ? nullptr : &converted;
    }
}

void GreyRowFromRgb(const uint8_t *rgb, uint8_t *grey, int width)
{
    for (int x = 0; x < width; ++x, rgb += 3)
        grey[x] = GreyOf(rgb[0], rgb[1], rgb[2]);
}

} // namespace imagekit
