/*
 * Turns a borrowed view into a newly allocated picture of another format, going row by row because
 * source and result may pad their rows differently. AllocateLike supplies the target, and when
 * that is null, from a null view or a failed allocation, the conversion returns it before touching
 * a pixel. The source is only read. IsGreyPicture converts nothing and answers from the format and
 * colour table alone.
 */
#include "core/PixelConversion.h"

#include "core/CodecSupport.h"

#include <cstring>

namespace core {

namespace {

// With colourCount 0 the test fails for every index, so a null colour table is not followed and
// black comes back.
uint32_t ColourAt(const PixelView &image, uint8_t index)
{
    return index < image.colourCount ? image.colours[index] : Argb(0, 0, 0);
}

// A buffer of the picture's size in another format; null for a null picture.
PixelBuffer AllocateLike(const PixelView &image, PixelFormat format)
{
    return image.IsNull() ? PixelBuffer() : PixelBuffer::Allocate(image.width, image.height, format);
}

} // namespace

PixelBuffer ConvertToGrey(const PixelView &image)
{
    PixelBuffer result = AllocateLike(image, PixelFormat::Grey8);
    if (result.IsNull())
        return result;
    const int width = image.width;
    // Weighs each palette colour once instead of once per pixel. Entries past the table stay 0, so
    // stray indexes turn black as in ColourAt, and the 256 bound keeps a longer table from
    // overrunning the array.
    uint8_t lookup[256] = {};
    if (image.format == PixelFormat::Indexed8)
        for (int i = 0; i < image.colourCount && i < 256; ++i)
            lookup[i] = GreyOf(RedOf(image.colours[i]), GreenOf(image.colours[i]), BlueOf(image.colours[i]));
    for (int y = 0; y < image.height; ++y) {
        const uint8_t *src = image.Row(y);
        uint8_t *dst = result.Row(y);
        switch (image.format) {
        case PixelFormat::Grey8:
            std::memcpy(dst, src, static_cast<size_t>(width));
            break;
        case PixelFormat::Indexed8:
            for (int x = 0; x < width; ++x)
                dst[x] = lookup[src[x]];
            break;
        case PixelFormat::Rgb888:
            GreyRowFromRgb(src, dst, width);
            break;
        case PixelFormat::Argb32: { // the alpha goes
            const uint32_t *argb = reinterpret_cast<const uint32_t *>(src);
            for (int x = 0; x < width; ++x)
                dst[x] = GreyOf(RedOf(argb[x]), GreenOf(argb[x]), BlueOf(argb[x]));
            break;
        }
        }
    }
    return result;
}

PixelBuffer ConvertToRgb(const PixelView &image)
{
    PixelBuffer result = AllocateLike(image, PixelFormat::Rgb888);
    if (result.IsNull())
        return result;
    const int width = image.width;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t *src = image.Row(y);
        uint8_t *dst = result.Row(y);
        if (image.format == PixelFormat::Rgb888) {
            std::memcpy(dst, src, static_cast<size_t>(width) * 3);
            continue;
        }
        for (int x = 0; x < width; ++x, dst += 3) {
            uint32_t c;
            if (image.format == PixelFormat::Argb32)
                c = reinterpret_cast<const uint32_t *>(src)[x]; // the alpha goes
            else if (image.format == PixelFormat::Indexed8)
                c = ColourAt(image, src[x]);
            else
                c = Argb(src[x], src[x], src[x]);
            dst[0] = static_cast<uint8_t>(RedOf(c));
            dst[1] = static_cast<uint8_t>(GreenOf(c));
            dst[2] = static_cast<uint8_t>(BlueOf(c));
        }
    }
    return result;
}

PixelBuffer FlattenOnWhite(const PixelView &argb, int rounding)
{
    if (argb.format != PixelFormat::Argb32)
        return {};
    PixelBuffer result = AllocateLike(argb, PixelFormat::Rgb888);
    if (result.IsNull())
        return result;
    for (int y = 0; y < argb.height; ++y) {
        const uint32_t *in = reinterpret_cast<const uint32_t *>(argb.Row(y));
        uint8_t *out = result.Row(y);
        for (int x = 0; x < argb.width; ++x) {
            const int a = AlphaOf(in[x]);
            // With c = 1 and a = 128 the sum is 128 + 32385 = 32513: rounding 0 gives 127,
            // rounding 127 gives 32640 / 255 = 128. Alpha 0 gives 255 and alpha 255 gives c with
            // either rounding.
            const auto blend = [a, rounding](int c) { return uint8_t((c * a + 255 * (255 - a) + rounding) / 255); };
            out[3 * x] = blend(RedOf(in[x]));
            out[3 * x + 1] = blend(GreenOf(in[x]));
            out[3 * x + 2] = blend(BlueOf(in[x]));
        }
    }
    return result;
}

bool IsGreyPicture(const PixelView &image)
{
    if (image.format == PixelFormat::Grey8)
        return true;
    // An Rgb888 or Argb32 picture gives false even when its pixels happen to be all grey, as they
    // are not looked at.
    return image.format == PixelFormat::Indexed8 && IsGreyColourTable(image.colours, image.colourCount);
}

} // namespace core
