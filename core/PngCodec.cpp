/*
 * Reads and writes PNG in memory by driving libpng through callbacks. DecodePng and EncodePng own
 * a state struct and the libpng structs, while RunDecode and RunEncode make the calls that may
 * fail, under a setjmp. The callbacks find the state again through libpng's io pointer. An error
 * jumps back to that setjmp, the Run function returns false, and the owner destroys the libpng
 * structs on success and failure alike. Transforms are set up so that rows pass between libpng and
 * the Row layout of the picture directly.
 */
#include "core/PngCodec.h"

#include "core/CodecSupport.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

// Functions that call setjmp keep no object with a destructor of their own: everything
// that must be cleaned up lives in a state struct owned by the caller, so a longjmp out
// of libpng skips nothing.

namespace core {

namespace {

// libpng requires that its error handler does not return. During a run the jump lands in the
// setjmp of RunDecode or RunEncode.
[[noreturn]] void PngError(png_structp png, png_const_charp message)
{
    CodecLog("PNG: %s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp message)
{
    CodecLog("PNG warning: %s", message);
}

struct DecodeState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t *data = nullptr;
    size_t size = 0;
    size_t position = 0;
    PixelBuffer image;
    std::vector<uint32_t> palette;
    std::vector<png_bytep> rows;
    int dpiX = kDefaultDpi;
    int dpiY = kDefaultDpi;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto *s = static_cast<DecodeState *>(png_get_io_ptr(png));
    // position never passes size, so the subtraction cannot wrap, whereas position + length could.
    if (length > s->size - s->position)
        png_error(png, "file cut short");
    std::memcpy(out, s->data + s->position, length);
    s->position += length;
}

bool RunDecode(DecodeState &s)
{
    // Reached a second time, with a nonzero value, when PngError jumps. It has to stand before the
    // libpng calls that can raise an error.
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_read_fn(s.png, &s, ReadFromMemory);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Let mutated files past the checksums, to reach the decoding behind them.
    png_set_crc_action(s.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(s.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
    const DecodeLimits limits = CurrentDecodeLimits();
    // Makes libpng itself refuse a header with a longer side, inside png_read_info;
    // DimensionsAllowed below then checks the width and height together.
    png_set_user_limits(s.png, static_cast<png_uint_32>(limits.maxSide), static_cast<png_uint_32>(limits.maxSide));
    png_read_info(s.png, s.info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (!DimensionsAllowed(width, height))
        return false;

    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    // With another unit pHYs states only the pixel's aspect ratio, so the default DPI stays.
    if (png_get_pHYs(s.png, s.info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
        s.dpiX = DpiFromPixelsPerMetre(resX);
        s.dpiY = DpiFromPixelsPerMetre(resY);
    }

    PixelFormat format;
    int channels;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int paletteSize = 0;
        if (!png_get_PLTE(s.png, s.info, &palette, &paletteSize))
            return false;
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        // tRNS may be shorter than the palette, and entries past its end are opaque: with 3 alphas
        // for 16 colours, entries 3 to 15 get 255.
        if (!png_get_tRNS(s.png, s.info, &alpha, &alphaCount, nullptr))
            alphaCount = 0;
        for (int i = 0; i < paletteSize; ++i)
            s.palette.push_back(
                Argb(palette[i].red, palette[i].green, palette[i].blue, i < alphaCount ? alpha[i] : 255));
        // Spreads 1, 2 and 4-bit indexes to one byte each without scaling them, so they still
        // point into the palette.
        if (bitDepth < 8)
            png_set_packing(s.png);
        format = PixelFormat::Indexed8;
        channels = 1;
    } else {
        if (bitDepth == 16)
            png_set_scale_16(s.png);
        const bool grey = !(colourType & PNG_COLOR_MASK_COLOR);
        if (grey && bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(s.png);
        bool alpha = colourType & PNG_COLOR_MASK_ALPHA;
        // For grey and RGB files tRNS names one colour as transparent, so the output gains an
        // alpha channel though the file's colour type has none.
        if (png_get_valid(s.png, s.info, PNG_INFO_tRNS)) {
            png_set_tRNS_to_alpha(s.png);
            alpha = true;
        }
        if (!alpha) {
            format = grey ? PixelFormat::Grey8 : PixelFormat::Rgb888;
            channels = grey ? 1 : 3;
        } else {
            // Argb32 is the one pixel format here with alpha, so grey with alpha has to become
            // colour too.
            if (grey)
                png_set_gray_to_rgb(s.png);
            // ARGB32 is a native-endian 0xAARRGGBB word.
            if (std::endian::native == std::endian::little)
                png_set_bgr(s.png);
            else
                png_set_swap_alpha(s.png);
            format = PixelFormat::Argb32;
            channels = 4;
        }
    }
    // Has to be requested before png_read_update_info; png_read_image then runs the passes and
    // leaves whole rows.
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(s.png);
    // Applies the transforms chosen above to info, so that png_get_rowbytes gives the size of the
    // output rows. Unless that equals the bytes the chosen format needs, libpng could write past
    // the rows of the buffer.
    png_read_update_info(s.png, s.info);
    if (png_get_rowbytes(s.png, s.info) != static_cast<size_t>(width) * static_cast<size_t>(channels))
        return false;

    s.image = PixelBuffer::Allocate(width, height, format);
    if (s.image.IsNull())
        return false;
    if (format == PixelFormat::Indexed8)
        s.image.colourTable = s.palette;
    s.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        s.rows[y] = s.image.Row(static_cast<int>(y));
    png_read_image(s.png, s.rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels still fails.
    png_read_end(s.png, nullptr);
    return true;
}

// rows points into the caller's picture and out at the caller's vector, so both must outlive the
// encoding.
struct EncodeState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<uint8_t> *out = nullptr;
    std::vector<png_bytep> rows;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
};

void WriteToVector(png_structp png, png_bytep data, size_t length)
{
    auto *s = static_cast<EncodeState *>(png_get_io_ptr(png));
    bool ok = true;
    try {
        s->out->insert(s->out->end(), data, data + length);
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    // Raised after the catch block has ended: the exception must not travel through libpng's C
    // code, and a longjmp out of the handler would leave it unfinished.
    if (!ok)
        png_error(png, "out of memory");
}

void FlushNothing(png_structp) { }

bool RunEncode(EncodeState &s, const PixelView &image, int dpiX, int dpiY)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_write_fn(s.png, &s, WriteToVector, FlushNothing);
    int colourType = PNG_COLOR_TYPE_RGB;
    switch (image.format) {
    case PixelFormat::Grey8:
        colourType = PNG_COLOR_TYPE_GRAY;
        break;
    case PixelFormat::Indexed8:
        // Without a palette the indexes themselves are written as grey levels.
        colourType = s.palette.empty() ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
        break;
    case PixelFormat::Argb32:
        colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        break;
    default:
        break;
    }
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
        colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(s.png, s.info, s.palette.data(), static_cast<int>(s.palette.size()));
        if (!s.paletteAlpha.empty())
            png_set_tRNS(s.png, s.info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()), nullptr);
    }
    png_set_pHYs(s.png, s.info, PixelsPerMetreFromDpi(dpiX), PixelsPerMetreFromDpi(dpiY), PNG_RESOLUTION_METER);
    png_write_info(s.png, s.info);
    // Argb32 words lie in little-endian memory as B, G, R, A, while PNG wants R, G, B, A:
    // 0x80FF0000 is stored as 00 00 FF 80 and written as FF 00 00 80. libpng expects write
    // transforms after png_write_info.
    if (colourType == PNG_COLOR_TYPE_RGB_ALPHA) {
        if (std::endian::native == std::endian::little)
            png_set_bgr(s.png);
        else
            png_set_swap_alpha(s.png);
    }
    png_write_image(s.png, s.rows.data());
    png_write_end(s.png, s.info);
    return true;
}

} // namespace

bool DecodePng(const uint8_t *data, size_t size, PixelBuffer &out)
{
    // Cleared first, so that each failure below leaves the caller a null picture.
    out = PixelBuffer();
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    DecodeState s;
    s.data = data;
    s.size = size;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!s.png)
        return false;
    s.info = png_create_info_struct(s.png);
    const bool ok = s.info && RunDecode(s);
    png_destroy_read_struct(&s.png, s.info ? &s.info : nullptr, nullptr);
    if (!ok)
        return false;
    PadColourTable(s.image);
    out = std::move(s.image);
    // Set after the move, which overwrites both values with those of s.image.
    out.dpiX = s.dpiX;
    out.dpiY = s.dpiY;
    return true;
}

bool EncodePng(const PixelView &image, int dpiX, int dpiY, std::vector<uint8_t> &out)
{
    out.clear();
    if (image.IsNull())
        return false;

    EncodeState s;
    s.out = &out;
    // The allocations come before any libpng struct exists, so a failure here can return with
    // nothing to destroy.
    try {
        if (image.format == PixelFormat::Indexed8) {
            const std::vector<uint32_t> table = CoveringColourTable(image);
            bool anyAlpha = false;
            for (uint32_t c : table) {
                s.palette.push_back(png_color {static_cast<png_byte>(RedOf(c)), static_cast<png_byte>(GreenOf(c)),
                    static_cast<png_byte>(BlueOf(c))});
                s.paletteAlpha.push_back(static_cast<png_byte>(AlphaOf(c)));
                anyAlpha = anyAlpha || AlphaOf(c) != 255;
            }
            // A fully opaque palette needs no tRNS chunk; RunEncode leaves it out when this list
            // is empty.
            if (!anyAlpha)
                s.paletteAlpha.clear();
        }
        s.rows.resize(static_cast<size_t>(image.height));
        // The size of a deflated file is unknown; the raw size is a generous bound.
        out.reserve(std::min<size_t>(image.stride * static_cast<size_t>(image.height) / 2 + 4096, size_t {64} << 20));
    } catch (const std::bad_alloc &) {
        return false;
    }
    // libpng reads the rows only; png_write_image merely wants non-const pointers.
    for (int y = 0; y < image.height; ++y)
        s.rows[static_cast<size_t>(y)] = const_cast<png_bytep>(image.Row(y));

    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!s.png)
        return false;
    s.info = png_create_info_struct(s.png);
    const bool ok = s.info && RunEncode(s, image, dpiX, dpiY);
    png_destroy_write_struct(&s.png, s.info ? &s.info : nullptr);
    // Drops the part of the file written before the error.
    if (!ok)
        out.clear();
    return ok;
}

} // namespace core
