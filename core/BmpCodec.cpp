/*
 * Turns the bytes of a BMP file into a PixelBuffer, and a PixelView back into BMP bytes. Decoding
 * depends on its order: ParseHeader fills a BmpHeader and checks its offsets, DecodeBmp checks
 * that uncompressed rows fit in the file, and only then do the row readers run, which test no
 * bounds themselves. DecodeRle tests its input as it goes, since a compressed length does not
 * follow from the dimensions. Up to 8 bits per pixel the result is Indexed8; deeper files give
 * Rgb888, or Argb32 when HasAlpha finds alpha in use. Encoding writes uncompressed bottom-up rows
 * of 8 or 24 bits, so alpha is not kept.
 */
#include "core/BmpCodec.h"

#include "core/CodecSupport.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace core {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kLargestHeaderSize = 124; // BITMAPV5HEADER

// Values of the header's compression field. The type is unscoped over uint32_t, so a raw field
// compares with these names directly, and a value not listed here ends in the default case of
// ParseHeader.
enum Compression : uint32_t {
    kBiRgb = 0,
    kBiRle8 = 1,
    kBiRle4 = 2,
    kBiBitfields = 3,
    kBiAlphaBitfields = 6,
};

uint16_t U16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Little-endian, put together byte by byte, so p needs no alignment and the host's byte order does
// not matter. Each byte is widened to unsigned before its shift: a top byte of 0x80 or more,
// shifted by 24 as an int, would not fit.
uint32_t U32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
        | (static_cast<uint32_t>(p[3]) << 24);
}

int32_t S32(const uint8_t *p)
{
    return static_cast<int32_t>(U32(p));
}

// Writes only the low 16 bits of v; higher bits are dropped without notice.
void PutU16(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// One colour channel described by a bit mask, scaled to 8 bits.
class Channel
{
public:
    explicit Channel(uint32_t mask = 0) : m_mask(mask)
    {
        if (!mask)
            return;
        // The field runs from the lowest to the highest set bit. For 0x7c00 the shift is 10, the
        // width 5 and the maximum 31. A mask with gaps counts the gaps as part of the width.
        m_shift = std::countr_zero(mask);
        m_bits = 32 - std::countl_zero(mask >> m_shift);
        // A full 32-bit mask is handled apart because shifting a 32-bit value by 32 is undefined.
        m_max = m_bits >= 32 ? std::numeric_limits<uint32_t>::max() : (uint32_t {1} << m_bits) - 1;
    }
    bool Present() const { return m_mask != 0; }
    uint8_t Value(uint32_t pixel) const
    {
        if (!m_mask)
            return 0;
        const uint32_t v = (pixel & m_mask) >> m_shift;
        // Wide channels keep their top 8 bits: a 10-bit 1023 is shifted right by 2 and gives 255.
        if (m_bits >= 8)
            return static_cast<uint8_t>(v >> (m_bits - 8));
        // Narrow channels are scaled with rounding so that their maximum reaches exactly 255. With
        // 5 bits, 16 gives (4080 + 15) / 31 = 132 and 31 gives 255. A plain left shift would stop
        // at 248.
        return static_cast<uint8_t>((v * 255u + m_max / 2) / m_max);
    }

private:
    uint32_t m_mask = 0;
    int m_shift = 0;
    int m_bits = 0;
    uint32_t m_max = 0;
};

// The header fields in one form for the different header sizes. Once ParseHeader has returned
// true, width and height are positive and paletteOffset <= pixelOffset <= file size; later
// subtractions of these unsigned values rely on that. After false, some fields may already be
// filled and must not be used.
struct BmpHeader
{
    int64_t width = 0;
    int64_t height = 0; // always positive; see topDown
    bool topDown = false;
    int bpp = 0;
    uint32_t compression = kBiRgb;
    uint32_t imageSize = 0;
    int32_t xPelsPerMetre = 0;
    int32_t yPelsPerMetre = 0;
    uint32_t coloursUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    size_t paletteOffset = 0;
    size_t paletteEntrySize = 4;
    size_t pixelOffset = 0;
};

bool ParseHeader(const uint8_t *data, size_t size, BmpHeader &h)
{
    // The 4 bytes beyond the file header are the info header's own size field, read just below.
    // This test also keeps size - kFileHeaderSize from wrapping around.
    if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M')
        return false;
    h.pixelOffset = U32(data + 10);
    const uint32_t headerSize = U32(data + kFileHeaderSize);
    if (headerSize > size - kFileHeaderSize)
        return false;
    const uint8_t *p = data + kFileHeaderSize;
    // The 12-byte header has unsigned 16-bit dimensions, so it cannot ask for top-down rows, and
    // its palette entries take 3 bytes instead of 4. Compression, resolution and colour count keep
    // their defaults.
    if (headerSize == kCoreHeaderSize) {
        h.width = U16(p + 4);
        h.height = U16(p + 6);
        h.bpp = U16(p + 10);
        h.paletteEntrySize = 3;
        h.paletteOffset = kFileHeaderSize + headerSize;
    } else if (headerSize >= kInfoHeaderSize && headerSize <= kLargestHeaderSize) {
        h.width = S32(p + 4);
        // Held in 64 bits so that the most negative 32-bit height can be negated without overflow.
        const int64_t height = S32(p + 8);
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        h.bpp = U16(p + 14);
        h.compression = U32(p + 16);
        h.imageSize = U32(p + 20);
        h.xPelsPerMetre = S32(p + 24);
        h.yPelsPerMetre = S32(p + 28);
        h.coloursUsed = U32(p + 32);
        size_t afterHeader = kFileHeaderSize + headerSize;
        if (headerSize == 64 && h.compression != kBiRgb && h.compression != kBiRle8 && h.compression != kBiRle4)
            return false; // OS/2 2.x: its codes 3 and 4 mean Huffman and RLE24
        if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
            const size_t maskCount = h.compression == kBiAlphaBitfields ? 4 : 3;
            // Whether the masks lie inside the header depends on its size: three need 40 + 12 = 52
            // bytes, four need 56. A smaller header has them right behind it.
            if (headerSize >= kInfoHeaderSize + 4 * maskCount) {
                for (size_t i = 0; i < maskCount; ++i)
                    h.masks[i] = U32(p + kInfoHeaderSize + 4 * i);
            } else {
                // A plain info header: the masks follow it.
                if (afterHeader + 4 * maskCount > size)
                    return false;
                for (size_t i = 0; i < maskCount; ++i)
                    h.masks[i] = U32(data + afterHeader + 4 * i);
                // The palette starts after the masks: with a 40-byte header and three masks, at 14
                // + 40 + 12 = 66.
                afterHeader += 4 * maskCount;
            }
            // V3 and later headers carry an alpha mask even for BI_BITFIELDS.
            if (h.compression == kBiBitfields && headerSize >= kInfoHeaderSize + 16)
                h.masks[3] = U32(p + kInfoHeaderSize + 12);
        }
        h.paletteOffset = afterHeader;
    } else {
        return false;
    }

    if (h.width <= 0 || h.height <= 0 || !DimensionsAllowed(h.width, h.height))
        return false;
    switch (h.compression) {
    case kBiRgb:
        if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32)
            return false;
        break;
    case kBiRle8:
        // A negative height is refused for run-length data because DecodeRle counts its rows from
        // the bottom and does not look at topDown.
        if (h.bpp != 8 || h.topDown)
            return false;
        break;
    case kBiRle4:
        if (h.bpp != 4 || h.topDown)
            return false;
        break;
    case kBiBitfields:
    case kBiAlphaBitfields:
        if (h.bpp != 16 && h.bpp != 32)
            return false;
        break;
    default:
        return false; // embedded JPEG / PNG, OS/2 Huffman and anything unknown
    }
    // ReadPalette subtracts paletteOffset from pixelOffset, and DecodeBmp subtracts pixelOffset
    // from size; either would wrap around if this test were dropped.
    if (h.pixelOffset < h.paletteOffset || h.pixelOffset > size)
        return false;
    return true;
}

// Reads the colour table into a PixelBuffer palette; entries that would overlap the pixel
// data or run past the file are left out.
bool ReadPalette(const uint8_t *data, const BmpHeader &h, std::vector<uint32_t> &table)
{
    // Called only for depths up to 8, so this is at most 256. A colour count of zero means a full
    // table, and a larger count than the depth can index is cut to it.
    const size_t full = size_t {1} << h.bpp;
    size_t count = h.coloursUsed == 0 || h.coloursUsed > full ? full : h.coloursUsed;
    // The gap before the pixels bounds the reads as well, since pixelOffset lies within the file.
    // With 16 colours claimed, 4-byte entries and a gap of 40 bytes, 10 are read. The table can
    // therefore be shorter than the indices in the pixels; DecodeBmp calls PadColourTable
    // afterwards.
    count = std::min(count, (h.pixelOffset - h.paletteOffset) / h.paletteEntrySize);
    table.clear();
    table.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t *e = data + h.paletteOffset + i * h.paletteEntrySize;
        // Entries are stored blue, green, red; a fourth byte, where there is one, is ignored.
        table.push_back(Argb(e[2], e[1], e[0]));
    }
    return true;
}

bool DecodePaletteRows(const uint8_t *pixels, size_t rowBytes, const BmpHeader &h, PixelBuffer &image)
{
    const int width = image.Width();
    const int height = image.Height();
    for (int r = 0; r < height; ++r) {
        const uint8_t *src = pixels + static_cast<size_t>(r) * rowBytes;
        uint8_t *dst = image.Row(h.topDown ? r : height - 1 - r);
        // The leftmost pixel sits in the highest bits of a byte. At 1 bit, x = 10 is bit 5 of byte
        // 1; at 4 bits, even x is the high nibble. The default case is 8 bits, where only width
        // bytes are copied and the row's padding is left behind.
        switch (h.bpp) {
        case 1:
            for (int x = 0; x < width; ++x)
                dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                dst[x] = (x & 1) ? (src[x >> 1] & 0x0f) : (src[x >> 1] >> 4);
            break;
        default:
            std::memcpy(dst, src, static_cast<size_t>(width));
            break;
        }
    }
    return true;
}

bool DecodeRle(const uint8_t *begin, const uint8_t *end, const BmpHeader &h, PixelBuffer &image)
{
    // Line ends and deltas can skip pixels without writing them; those keep index 0.
    image.Fill(0);
    const bool rle4 = h.compression == kBiRle4;
    const int64_t width = image.Width();
    const int64_t height = image.Height();
    int64_t x = 0;
    int64_t y = 0; // counted from the bottom row
    auto put = [&](uint8_t index) {
        // A delta can carry x past the right edge, so the position is tested before each write.
        if (x < width && y < height)
            image.Row(static_cast<int>(height - 1 - y))[x] = index;
        ++x;
    };
    const uint8_t *p = begin;
    // Each pass takes at least two bytes from the input, so the loop ends even on data that never
    // advances a row.
    while (y < height) {
        if (end - p < 2)
            return false; // ran out of data before the end-of-bitmap mark
        const uint8_t count = p[0];
        const uint8_t value = p[1];
        p += 2;
        if (count > 0) {
            // A run that reaches the right edge is cut there, not wrapped: x stays at the edge
            // until an end of line or a new row. In 4-bit data the two nibbles alternate, so count
            // 3 with value 0x1A gives 1, 10, 1.
            for (int i = 0; i < count && x < width; ++i)
                put(rle4 ? ((i & 1) ? (value & 0x0f) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return true;
        } else if (value == 2) { // delta
            if (end - p < 2)
                return false;
            x += p[0];
            y += p[1];
            p += 2;
        } else { // absolute run of `value` pixels, padded to a 16-bit boundary
            // Five 4-bit pixels take 3 bytes, padded to 4. The whole padded length is checked and
            // skipped even when the run is cut at the edge, otherwise the next code would be read
            // from the middle of pixel data.
            const size_t bytes = rle4 ? (value + 1u) / 2 : value;
            const size_t padded = (bytes + 1) & ~size_t {1};
            if (static_cast<size_t>(end - p) < padded)
                return false;
            for (int i = 0; i < value && x < width; ++i)
                put(rle4 ? ((i & 1) ? (p[i >> 1] & 0x0f) : (p[i >> 1] >> 4)) : p[i]);
            p += padded;
        }
    }
    return true; // every row written, the end mark is missing: keep what is there
}

bool DecodeDirectRows(const uint8_t *pixels, size_t rowBytes, const BmpHeader &h, PixelBuffer &image)
{
    const int width = image.Width();
    const int height = image.Height();
    const bool alpha = image.Format() == PixelFormat::Argb32;
    uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    const bool bitfields = h.compression == kBiBitfields || h.compression == kBiAlphaBitfields;
    // Without masks in the file, 16-bit pixels are read as 5-5-5 and 32-bit ones as 8-8-8-8 with
    // the top byte as alpha. The 24-bit branch below copies bytes and uses no masks.
    if (!bitfields) {
        if (h.bpp == 16) {
            masks[0] = 0x7c00;
            masks[1] = 0x03e0;
            masks[2] = 0x001f;
            masks[3] = 0;
        } else {
            masks[0] = 0x00ff0000;
            masks[1] = 0x0000ff00;
            masks[2] = 0x000000ff;
            masks[3] = 0xff000000;
        }
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alphaChannel(masks[3]);
    for (int r = 0; r < height; ++r) {
        const uint8_t *src = pixels + static_cast<size_t>(r) * rowBytes;
        uint8_t *dst = image.Row(h.topDown ? r : height - 1 - r);
        if (h.bpp == 24) {
            for (int x = 0; x < width; ++x, src += 3, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            uint32_t v;
            if (h.bpp == 16) {
                v = U16(src);
                src += 2;
            } else {
                v = U32(src);
                src += 4;
            }
            // The image's format, chosen from HasAlpha, decides the output layout. In an Rgb888
            // image the alpha bits are dropped, so a file with zero alpha throughout comes out
            // opaque instead of invisible.
            if (alpha) {
                reinterpret_cast<uint32_t *>(dst)[x]
                    = Argb(red.Value(v), green.Value(v), blue.Value(v), alphaChannel.Value(v));
            } else {
                dst[3 * x] = red.Value(v);
                dst[3 * x + 1] = green.Value(v);
                dst[3 * x + 2] = blue.Value(v);
            }
        }
    }
    return true;
}

// Files often leave the alpha bits zero even when a mask names them alpha; as other
// viewers do, alpha counts only when some pixel has a nonzero value there.
bool HasAlpha(const uint8_t *pixels, size_t rowBytes, const BmpHeader &h)
{
    const bool bitfields = h.compression == kBiBitfields || h.compression == kBiAlphaBitfields;
    uint32_t mask = 0;
    if (bitfields)
        mask = h.masks[3];
    else if (h.bpp == 32)
        mask = 0xff000000u;
    // A 16-bit file without masks has no alpha bits and ends here. The scan below stops at the
    // first nonzero alpha, and reads each pixel only when there is none. It needs the row size
    // check DecodeBmp makes first.
    if (!mask || (h.bpp != 16 && h.bpp != 32))
        return false;
    for (int64_t r = 0; r < h.height; ++r) {
        const uint8_t *src = pixels + static_cast<size_t>(r) * rowBytes;
        for (int64_t x = 0; x < h.width; ++x) {
            const uint32_t v = h.bpp == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
            if (v & mask)
                return true;
        }
    }
    return false;
}

} // namespace

bool DecodeBmp(const uint8_t *data, size_t size, PixelBuffer &out)
{
    // Emptied first and assigned only at the end, so a failed decode never leaves a partial image
    // in out.
    out = PixelBuffer();
    BmpHeader h;
    if (!data || !ParseHeader(data, size, h))
        return false;

    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, giving 151 / 32 = 4 words, or
    // 16 bytes. In 64 bits neither this nor the product with the height can overflow for 32-bit
    // dimensions.
    const uint64_t rowBytes = (static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.bpp) + 31) / 32 * 4;
    const uint8_t *pixels = data + h.pixelOffset;
    const size_t available = size - h.pixelOffset;
    const bool rle = h.compression == kBiRle8 || h.compression == kBiRle4;
    if (!rle && rowBytes * static_cast<uint64_t>(h.height) > available)
        return false; // the file is shorter than its header claims

    PixelBuffer image;
    if (h.bpp <= 8) {
        std::vector<uint32_t> table;
        ReadPalette(data, h, table);
        image = PixelBuffer::Allocate(h.width, h.height, PixelFormat::Indexed8);
        if (image.IsNull())
            return false;
        image.colourTable = std::move(table);
        bool ok;
        if (rle) {
            // The header's image size only ever shortens the data handed to DecodeRle. Zero, or a
            // size beyond the end of the file, leaves everything after pixelOffset available.
            size_t length = available;
            if (h.imageSize > 0 && h.imageSize < length)
                length = h.imageSize;
            ok = DecodeRle(pixels, pixels + length, h, image);
        } else {
            ok = DecodePaletteRows(pixels, static_cast<size_t>(rowBytes), h, image);
        }
        if (!ok)
            return false;
        PadColourTable(image);
    } else {
        const bool alpha = HasAlpha(pixels, static_cast<size_t>(rowBytes), h);
        image = PixelBuffer::Allocate(h.width, h.height, alpha ? PixelFormat::Argb32 : PixelFormat::Rgb888);
        if (image.IsNull())
            return false;
        DecodeDirectRows(pixels, static_cast<size_t>(rowBytes), h, image);
    }
    image.dpiX = DpiFromPixelsPerMetre(h.xPelsPerMetre);
    image.dpiY = DpiFromPixelsPerMetre(h.yPelsPerMetre);
    out = std::move(image);
    return true;
}

bool EncodeBmp(const PixelView &image, int dpiX, int dpiY, std::vector<uint8_t> &out)
{
    out.clear();
    if (image.IsNull())
        return false;

    std::vector<uint32_t> palette;
    int bpp = 24;
    // Grey images get a ramp in which entry i is grey i, so their bytes serve directly as indices.
    // An indexed image whose table comes back empty gets the same ramp. Other formats are written
    // as 24-bit colour.
    if (image.format == PixelFormat::Grey8) {
        bpp = 8;
        for (int i = 0; i < 256; ++i)
            palette.push_back(Argb(i, i, i));
    } else if (image.format == PixelFormat::Indexed8) {
        bpp = 8;
        palette = CoveringColourTable(image);
        if (palette.empty())
            for (int i = 0; i < 256; ++i)
                palette.push_back(Argb(i, i, i));
    }

    const int width = image.width;
    const int height = image.height;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
    const uint64_t headerBytes = kFileHeaderSize + kInfoHeaderSize + 4 * static_cast<uint64_t>(palette.size());
    const uint64_t fileSize = headerBytes + rowBytes * static_cast<uint64_t>(height);
    // The file's size and offset fields hold 32 bits, so a larger image is refused before any
    // memory is taken. A 3 x 2 colour image needs 54 + 2 * 12 = 78 bytes.
    if (fileSize > std::numeric_limits<uint32_t>::max())
        return false;
    try {
        // The zero fill matters: reserved header fields, the fourth byte of each palette entry and
        // the padding at row ends are not written afterwards.
        out.assign(static_cast<size_t>(fileSize), 0);
    } catch (const std::bad_alloc &) {
        return false;
    }

    uint8_t *p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    PutU32(p + 2, static_cast<uint32_t>(fileSize));
    PutU32(p + 10, static_cast<uint32_t>(headerBytes));
    uint8_t *info = p + kFileHeaderSize;
    PutU32(info, kInfoHeaderSize);
    PutU32(info + 4, static_cast<uint32_t>(width));
    PutU32(info + 8, static_cast<uint32_t>(height)); // positive: bottom-up
    PutU16(info + 12, 1);
    PutU16(info + 14, static_cast<uint32_t>(bpp));
    PutU32(info + 16, kBiRgb);
    PutU32(info + 20, static_cast<uint32_t>(rowBytes * static_cast<uint64_t>(height)));
    PutU32(info + 24, PixelsPerMetreFromDpi(dpiX));
    PutU32(info + 28, PixelsPerMetreFromDpi(dpiY));
    PutU32(info + 32, static_cast<uint32_t>(palette.size()));
    uint8_t *entry = info + kInfoHeaderSize;
    for (uint32_t c : palette) {
        entry[0] = static_cast<uint8_t>(BlueOf(c));
        entry[1] = static_cast<uint8_t>(GreenOf(c));
        entry[2] = static_cast<uint8_t>(RedOf(c));
        entry += 4;
    }

    uint8_t *pixels = p + headerBytes;
    for (int y = 0; y < height; ++y) {
        const uint8_t *src = image.Row(y);
        // The first image row goes last in the file, to match the positive height in the header.
        // Stepping by rowBytes instead of the pixel bytes leaves the padding in place.
        uint8_t *dst = pixels + static_cast<size_t>(height - 1 - y) * rowBytes;
        if (bpp == 8) {
            std::memcpy(dst, src, static_cast<size_t>(width));
        } else if (image.format == PixelFormat::Rgb888) {
            for (int x = 0; x < width; ++x, src += 3, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        } else {
            const uint32_t *rgb = reinterpret_cast<const uint32_t *>(src);
            for (int x = 0; x < width; ++x, dst += 3) {
                dst[0] = static_cast<uint8_t>(BlueOf(rgb[x]));
                dst[1] = static_cast<uint8_t>(GreenOf(rgb[x]));
                dst[2] = static_cast<uint8_t>(RedOf(rgb[x]));
            }
        }
    }
    return true;
}

} // namespace core
