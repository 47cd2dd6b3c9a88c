/*
 * Keeps the process-wide decode limits and the log function in atomics, next to the small
 * calculations the codecs share. Both size checks copy the limits and pass them through ExcessOf,
 * one reducing the answer to a bool and the other wording it as a phrase, so they agree on what is
 * refused. The DPI, colour-table and grey-row helpers work from their arguments alone.
 */
#include "core/CodecSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <sys/resource.h>

namespace core {

namespace {
std::atomic<int> g_maxSide {DecodeLimits {}.maxSide};
std::atomic<int64_t> g_maxPixels {DecodeLimits {}.maxPixels};
std::atomic<int64_t> g_maxMemory {DecodeLimits {}.maxMemory};
std::atomic<CodecLogFunction> g_log {nullptr};
constexpr int kMaxDpi = 65535;
} // namespace

DecodeLimits CurrentDecodeLimits()
{
    // The three values are separate atomics: each is read whole, but a load running beside
    // SetDecodeLimits can combine old and new ones.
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

namespace {
// The pixels the address-space limit of the process leaves room for; none when unlimited.
int64_t AddressSpacePixels()
{
    struct rlimit limit
    {
    };
    // A failed query counts as no limit. With 24 bytes per pixel, a limit of 2,400,000,000 bytes
    // leaves room for 100,000,000 pixels.
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return INT64_MAX;
    return int64_t(limit.rlim_cur / kAddressSpaceBytesPerPixel);
}
} // namespace

namespace {
enum class Excess { None, Impossible, Side, Pixels, AddressSpace };

// Returns the first bound that is broken. The side test has to come before the multiplication:
// once both sides fit an int, their product cannot overflow int64_t. room is written only when the
// address-space test is reached, so DimensionsProblem prints the very number that was compared.
Excess ExcessOf(int64_t width, int64_t height, const DecodeLimits &limits, int64_t &room)
{
    if (width <= 0 || height <= 0)
        return Excess::Impossible;
    if (width > limits.maxSide || height > limits.maxSide)
        return Excess::Side;
    if (width * height > limits.maxPixels)
        return Excess::Pixels;
    room = AddressSpacePixels();
    return width * height > room ? Excess::AddressSpace : Excess::None;
}
} // namespace

bool DimensionsAllowed(int64_t width, int64_t height)
{
    int64_t room = 0;
    return ExcessOf(width, height, CurrentDecodeLimits(), room) == Excess::None;
}

std::string DimensionsProblem(int64_t width, int64_t height)
{
    const DecodeLimits limits = CurrentDecodeLimits();
    int64_t room = 0;
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    switch (ExcessOf(width, height, limits, room)) {
    case Excess::None:
        return {};
    case Excess::Impossible:
        return size + ", an impossible size";
    case Excess::Side:
        return size + ", more than the " + std::to_string(limits.maxSide) + " a side may have";
    case Excess::Pixels:
        return size + ", more than the " + std::to_string(limits.maxPixels) + " a picture may have";
    case Excess::AddressSpace:
        return size + ", more than the " + std::to_string(room) + " the memory limit of this process leaves room for";
    }
    return {};
}

int SaneDpi(double dpi)
{
    // The bounds match the rounding below: 0.5 becomes 1 and anything just under 65535.5 becomes
    // 65535, so a rounded result stays within 1 to kMaxDpi. NaN and infinities get the default.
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
    // Dividing by 0.0254 equals multiplying by 10000 / 254, and adding 127, half the divisor,
    // rounds to nearest: 96 DPI gives 960127 / 254 = 3780. The product is 64-bit because an int
    // would overflow from 214749 DPI.
    return static_cast<uint32_t>((static_cast<int64_t>(dpi) * 10000 + 127) / 254);
}

std::vector<uint32_t> CoveringColourTable(const PixelView &indexed)
{
    std::vector<uint32_t> table(indexed.colours, indexed.colours + indexed.colourCount);
    if (indexed.format != PixelFormat::Indexed8 || indexed.IsNull())
        return table;
    int maxIndex = -1;
    // No byte exceeds 255, so the scan ends early once that index turns up.
    for (int y = 0; y < indexed.height && maxIndex < 255; ++y) {
        const uint8_t *row = indexed.Row(y);
        maxIndex = std::max<int>(maxIndex, *std::max_element(row, row + indexed.width));
    }
    // With 16 colours and a highest index of 20, five entries are appended to make 21. A table
    // that is already long enough keeps its unused entries.
    while (static_cast<int>(table.size()) <= maxIndex)
        table.push_back(Argb(0, 0, 0));
    return table;
}

void PadColourTable(PixelBuffer &indexed)
{
    if (indexed.Format() != PixelFormat::Indexed8)
        return;
    std::vector<uint32_t> table = CoveringColourTable(indexed.View());
    // Existing entries are never altered, so an equal size means an equal table and the buffer
    // keeps its own.
    if (table.size() != indexed.colourTable.size())
        indexed.colourTable = std::move(table);
}

bool IsGreyColourTable(const uint32_t *colours, int count)
{
    // Alpha is ignored and an empty table passes. Entry i need not be grey level i, so pixels
    // still have to go through the table.
    return std::all_of(
        colours, colours + count, [](uint32_t c) { return RedOf(c) == GreenOf(c) && GreenOf(c) == BlueOf(c); });
}

// Three interleaved channels keep the compiler from working on many pixels at once
// with the base instruction set; where the processor has AVX2 a copy built for it
// does so, about twice as fast. Both give the same bytes.
__attribute__((target_clones("avx2", "default"))) void GreyRowFromRgb(const uint8_t *rgb, uint8_t *grey, int width)
{
    for (int x = 0; x < width; ++x, rgb += 3)
        grey[x] = GreyOf(rgb[0], rgb[1], rgb[2]);
}

void SetCodecLog(CodecLogFunction log)
{
    // The release store pairs with the acquire loads: a thread that sees the new function also
    // sees what was written before it was set.
    g_log.store(log, std::memory_order_release);
}

CodecLogFunction CurrentCodecLog()
{
    return g_log.load(std::memory_order_acquire);
}

void CodecLog(const char *format, ...)
{
    // Loaded once, so that a concurrent SetCodecLog(nullptr) cannot slip in between the test and
    // the call.
    const CodecLogFunction log = g_log.load(std::memory_order_acquire);
    if (!log)
        return;
    char message[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 1023 characters. The text lives on this stack frame, so the log
    // function must copy whatever it keeps.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    log(message);
}

} // namespace core
