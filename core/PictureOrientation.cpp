#include "core/PictureOrientation.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

namespace core {

namespace {

uint32_t Be16(const uint8_t *b) { return uint32_t(b[0]) << 8 | b[1]; }

// The tag that names the orientation, in the first image file directory.
constexpr uint32_t kOrientationTag = 0x0112;
constexpr uint32_t kShortType = 3;

} // namespace

Orientation ExifOrientation(const uint8_t *exif, size_t size)
{
    // "Exif\0\0", then a TIFF header: byte order, 42, the offset of the first directory
    // from the start of the TIFF header.
    constexpr size_t kTiff = 6;
    if (!exif || size < kTiff + 8 || std::memcmp(exif, "Exif\0\0", 6) != 0)
        return Orientation::Upright;
    const uint8_t *tiff = exif + kTiff;
    const size_t length = size - kTiff;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return Orientation::Upright;
    const auto u16 = [little](const uint8_t *p) { return little ? uint32_t(p[1]) << 8 | p[0] : Be16(p); };
    const auto u32 = [&u16, little](const uint8_t *p) {
        return little ? u16(p + 2) << 16 | u16(p) : u16(p) << 16 | u16(p + 2);
    };
    if (u16(tiff + 2) != 42)
        return Orientation::Upright;
    const uint32_t directory = u32(tiff + 4);
    if (directory < 8 || directory > length - 2)
        return Orientation::Upright;
    const uint32_t entries = u16(tiff + directory);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint64_t at = uint64_t(directory) + 2 + uint64_t(i) * 12;
        if (at + 12 > length)
            break;
        const uint8_t *entry = tiff + at;
        if (u16(entry) != kOrientationTag)
            continue;
        if (u16(entry + 2) != kShortType || u32(entry + 4) != 1)
            return Orientation::Upright;
        // A single SHORT sits in the first two bytes of the value field.
        const uint32_t value = u16(entry + 8);
        return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::Upright;
    }
    return Orientation::Upright;
}

Orientation JpegOrientation(const uint8_t *data, size_t size)
{
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return Orientation::Upright;
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF)
            return Orientation::Upright;
        const uint8_t code = data[at + 1];
        if (code == 0xFF) {
            ++at; // fill byte
            continue;
        }
        at += 2;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue; // markers without a segment
        // The tag comes before the picture: a frame header, a scan or the end stop it.
        if (code == 0xD9 || code == 0xDA || (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC))
            return Orientation::Upright;
        const size_t length = Be16(data + at);
        if (length < 2 || length > size - at)
            return Orientation::Upright;
        if (code == 0xE1 && length >= 2 + 6 && std::memcmp(data + at + 2, "Exif\0\0", 6) == 0)
            return ExifOrientation(data + at + 2, length - 2);
        at += length;
    }
    return Orientation::Upright;
}

namespace {

// Copies the stored pixels into rows first .. last - 1 of the upright picture: the
// upright pixel (x, y) is the stored byte group at origin + x * stepX + y * stepY. Done
// in square tiles, so that a quarter turn reads and writes memory that stays in cache.
void CopyRows(const PixelView &stored, PixelBuffer &upright, const uint8_t *origin, ptrdiff_t stepX, ptrdiff_t stepY,
    int first, int last)
{
    constexpr int kTile = 64;
    const int bytes = BytesPerPixel(stored.format);
    const int width = upright.Width();
    const int height = last;
    for (int top = first; top < height; top += kTile) {
        const int bottom = std::min(height, top + kTile);
        for (int left = 0; left < width; left += kTile) {
            const int right = std::min(width, left + kTile);
            for (int y = top; y < bottom; ++y) {
                uint8_t *to = upright.Row(y) + static_cast<size_t>(left) * bytes;
                const uint8_t *from = origin + left * stepX + y * stepY;
                if (bytes == 1) {
                    for (int x = left; x < right; ++x, from += stepX)
                        *to++ = *from;
                } else if (bytes == 3) {
                    for (int x = left; x < right; ++x, from += stepX, to += 3) {
                        to[0] = from[0];
                        to[1] = from[1];
                        to[2] = from[2];
                    }
                } else {
                    for (int x = left; x < right; ++x, from += stepX, to += 4)
                        std::memcpy(to, from, 4);
                }
            }
        }
    }
}

// The whole upright picture; a large one in two halves at once (the calling thread and
// one more), which halves the time a phone's photograph adds to its loading.
void CopyOriented(const PixelView &stored, PixelBuffer &upright, const uint8_t *origin, ptrdiff_t stepX, ptrdiff_t stepY)
{
    constexpr int64_t kSharedPixels = 1'000'000;
    const int height = upright.Height();
    if (int64_t(upright.Width()) * height >= kSharedPixels) {
        const int split = height / 2;
        try {
            std::thread lower([view = stored, target = &upright, origin, stepX, stepY, split, height] {
                CopyRows(view, *target, origin, stepX, stepY, split, height);
            });
            CopyRows(stored, upright, origin, stepX, stepY, 0, split);
            lower.join();
            return;
        } catch (const std::system_error &) {
            // No thread to be had: all of it on this one.
        }
    }
    CopyRows(stored, upright, origin, stepX, stepY, 0, height);
}

} // namespace

PixelBuffer Oriented(const PixelView &stored, int dpiX, int dpiY, Orientation orientation)
{
    if (stored.IsNull())
        return {};
    const bool swaps = SwapsSides(orientation);
    PixelBuffer upright = PixelBuffer::Allocate(
        swaps ? stored.height : stored.width, swaps ? stored.width : stored.height, stored.format);
    if (upright.IsNull())
        return upright;
    if (stored.format == PixelFormat::Indexed8 && stored.colours)
        upright.colourTable.assign(stored.colours, stored.colours + stored.colourCount);
    upright.dpiX = swaps ? dpiY : dpiX;
    upright.dpiY = swaps ? dpiX : dpiY;

    const ptrdiff_t pixel = BytesPerPixel(stored.format);
    const ptrdiff_t row = static_cast<ptrdiff_t>(stored.stride);
    const uint8_t *first = stored.pixels;
    const ptrdiff_t lastColumn = (stored.width - 1) * pixel;
    const ptrdiff_t lastRow = (stored.height - 1) * row;
    // Where the upright picture's top-left pixel is stored, and which way its rows and
    // columns run through the stored ones.
    switch (orientation) {
    case Orientation::Upright:
        CopyOriented(stored, upright, first, pixel, row);
        break;
    case Orientation::Mirrored:
        CopyOriented(stored, upright, first + lastColumn, -pixel, row);
        break;
    case Orientation::HalfTurn:
        CopyOriented(stored, upright, first + lastRow + lastColumn, -pixel, -row);
        break;
    case Orientation::MirroredHalfTurn:
        CopyOriented(stored, upright, first + lastRow, pixel, -row);
        break;
    case Orientation::Transposed:
        CopyOriented(stored, upright, first, row, pixel);
        break;
    case Orientation::QuarterRight:
        CopyOriented(stored, upright, first + lastRow, -row, pixel);
        break;
    case Orientation::Transversed:
        CopyOriented(stored, upright, first + lastRow + lastColumn, -row, -pixel);
        break;
    case Orientation::QuarterLeft:
        CopyOriented(stored, upright, first + lastColumn, row, -pixel);
        break;
    }
    return upright;
}

PlacementMatrix UprightPlacement(Orientation orientation, double width, double height)
{
    // Image space (u, v) has the first stored row at v = 1. Each row maps the stored
    // picture's corners to where the orientation puts them on the upright box.
    const double w = width, h = height;
    switch (orientation) {
    case Orientation::Upright:
        break;
    case Orientation::Mirrored:
        return {-w, 0, 0, h, w, 0};
    case Orientation::HalfTurn:
        return {-w, 0, 0, -h, w, h};
    case Orientation::MirroredHalfTurn:
        return {w, 0, 0, -h, 0, h};
    case Orientation::Transposed:
        return {0, -h, -w, 0, w, h};
    case Orientation::QuarterRight:
        return {0, -h, w, 0, 0, h};
    case Orientation::Transversed:
        return {0, h, w, 0, 0, 0};
    case Orientation::QuarterLeft:
        return {0, h, -w, 0, w, 0};
    }
    return {w, 0, 0, h, 0, 0};
}

} // namespace core
