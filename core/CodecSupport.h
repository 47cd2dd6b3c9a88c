#pragma once

#include "core/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Pieces shared by the picture codecs: the bounds every decoder checks before it
// allocates, the grey conversion, the DPI conversions, colour-table helpers and the
// codecs' diagnostics. Everything here is safe to call from any thread.
namespace core {

// Bounds a decoder checks before it allocates, so that a small hostile file cannot ask
// for gigabytes. They are process-wide; the fuzzers lower them to keep each run short.
// A process whose address space is limited (ulimit -v, prlimit --as) gets, besides,
// no more pixels than kAddressSpaceBytesPerPixel go into that limit: what a picture
// costs on its way through decoding, conversion and recognition, so that no library
// runs out of room half way and takes the process down.
struct DecodeLimits
{
    int maxSide = 30000; // pixels on either side
    int64_t maxPixels = 150'000'000; // width * height: an A2 page at 600 dpi
    int64_t maxMemory = 2'000'000'000; // bytes a decoder library may hold at once
};
constexpr int64_t kAddressSpaceBytesPerPixel = 24;
DecodeLimits CurrentDecodeLimits();
void SetDecodeLimits(const DecodeLimits &limits);

// True when a picture of this size may be decoded under the current limits.
bool DimensionsAllowed(int64_t width, int64_t height);
// Why a picture of this size may not be decoded, as a short phrase ("20000 x 20000
// pixels, more than the 150000000 a picture may have"); empty when it may.
std::string DimensionsProblem(int64_t width, int64_t height);

// Grey value of a colour, in integers (ITU-R BT.601 weights in tenths of a thousand,
// adding up to 1024, so white stays 255). Every grey conversion of the program uses it.
inline uint8_t GreyOf(int r, int g, int b)
{
    return static_cast<uint8_t>((306 * r + 601 * g + 117 * b) >> 10);
}

// Converts a row of RGB888 pixels to grey with GreyOf.
void GreyRowFromRgb(const uint8_t *rgb, uint8_t *grey, int width);

// A DPI value a file may carry, or kDefaultDpi when it is missing or absurd.
int SaneDpi(double dpi);
// Pixels per metre (BMP, PNG) to DPI, rounded to the nearest integer: 7874 -> 200.
int DpiFromPixelsPerMetre(int64_t pixelsPerMetre);
// DPI to pixels per metre, rounded to the nearest integer: 200 -> 7874.
uint32_t PixelsPerMetreFromDpi(int dpi);

// The colour table of an Indexed8 picture, lengthened with opaque black until every
// index the pixels use has a colour, so that no later conversion reads past it.
std::vector<uint32_t> CoveringColourTable(const PixelView &indexed);
// Lengthens the buffer's own colour table the same way.
void PadColourTable(PixelBuffer &indexed);

// True when every entry of the colour table has R = G = B.
bool IsGreyColourTable(const uint32_t *colours, int count);

// The codecs' diagnostics (why a file failed, libraries' warnings) go to this
// function; by default nowhere. The program routes them to its logging.
using CodecLogFunction = void (*)(const char *message);
void SetCodecLog(CodecLogFunction log);
CodecLogFunction CurrentCodecLog();
// printf-style; a no-op when no log function is set.
void CodecLog(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace core
