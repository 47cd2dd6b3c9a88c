#pragma once

#include <QImage>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

Q_DECLARE_LOGGING_CATEGORY(lcImageKit)

// Pieces shared by the picture codecs: the bounds every decoder checks before it
// allocates, the result type of a decode, and the DPI conversions. Everything here is
// safe to call from any thread.
namespace imagekit {

constexpr int kDefaultDpi = 96;

// Bounds a decoder checks before it allocates, so that a small hostile file cannot ask
// for gigabytes. They are process-wide; the fuzzers lower them to keep each run short.
struct DecodeLimits
{
    int maxSide = 30000; // pixels on either side
    int64_t maxPixels = 400'000'000; // width * height
    int64_t maxMemory = 2'000'000'000; // bytes a decoder library may hold at once
};
DecodeLimits CurrentDecodeLimits();
void SetDecodeLimits(const DecodeLimits &limits);

// True when a picture of this size may be decoded under the current limits.
bool DimensionsAllowed(int64_t width, int64_t height);

// A QImage of the given size, or a null one when the size is outside the limits or the
// memory is not there.
QImage AllocateImage(int64_t width, int64_t height, QImage::Format format);

// Grey value of a colour, in integers (ITU-R BT.601 weights in tenths of a thousand,
// adding up to 1024, so white stays 255). Every grey conversion of the kit uses it.
inline uint8_t GreyOf(int r, int g, int b)
{
    return static_cast<uint8_t>((306 * r + 601 * g + 117 * b) >> 10);
}

// Converts a row of RGB888 pixels to grey with GreyOf.
void GreyRowFromRgb(const uint8_t *rgb, uint8_t *grey, int width);

struct DecodedPicture
{
    QImage image; // Grayscale8, Indexed8, RGB888 or ARGB32
    int dpiX = kDefaultDpi;
    int dpiY = kDefaultDpi;
};

// A DPI value a file may carry, or kDefaultDpi when it is missing or absurd.
int SaneDpi(double dpi);
// Pixels per metre (BMP, PNG) to DPI, rounded to the nearest integer: 7874 -> 200.
int DpiFromPixelsPerMetre(int64_t pixelsPerMetre);
// DPI to pixels per metre, rounded to the nearest integer: 200 -> 7874.
uint32_t PixelsPerMetreFromDpi(int dpi);

// Makes sure every index used by an Indexed8 picture has a colour (opaque black for the
// missing ones), so that no later conversion reads past the colour table.
void PadColourTable(QImage &indexed);
// The colour table of an Indexed8 picture, lengthened the same way (the picture itself
// is not touched, so its pixels stay shared).
QList<QRgb> CoveringColourTable(const QImage &indexed);

// The picture an encoder works on: source itself when it is already one of the four
// formats a Picture holds, otherwise source converted into `converted` (to ARGB32 when
// it has alpha and keepAlpha is set, else to RGB888). Null for a null source or when
// the conversion fails.
const QImage *EncodableImage(const QImage &source, QImage &converted, bool keepAlpha);

// True when every entry of the colour table has R = G = B.
bool IsGreyColourTable(const QList<QRgb> &table);

} // namespace imagekit
