#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// JPEG files as a phone writes them when it was held sideways: the same compressed
// picture with an EXIF block naming its orientation. For the tests of every reader that
// has to show such a file upright.
namespace testsupport {

// An APP1 segment (marker included) whose EXIF block holds one orientation entry, in
// little-endian ("II") or big-endian ("MM") byte order.
inline std::vector<uint8_t> ExifOrientationSegment(int orientation, bool bigEndian = false)
{
    const auto u16 = [bigEndian](std::vector<uint8_t> &out, unsigned value) {
        if (bigEndian)
            out.insert(out.end(), {uint8_t(value >> 8), uint8_t(value)});
        else
            out.insert(out.end(), {uint8_t(value), uint8_t(value >> 8)});
    };
    const auto u32 = [&u16, bigEndian](std::vector<uint8_t> &out, unsigned value) {
        u16(out, bigEndian ? value >> 16 : value & 0xffff);
        u16(out, bigEndian ? value & 0xffff : value >> 16);
    };
    std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
    exif.insert(exif.end(), bigEndian ? std::initializer_list<uint8_t>{'M', 'M'} : std::initializer_list<uint8_t>{'I', 'I'});
    u16(exif, 42);
    u32(exif, 8); // the first directory right after the header
    u16(exif, 1); // one entry
    u16(exif, 0x0112); // orientation
    u16(exif, 3); // SHORT
    u32(exif, 1);
    u16(exif, unsigned(orientation));
    u16(exif, 0);
    u32(exif, 0); // no further directory
    std::vector<uint8_t> segment;
    segment.reserve(exif.size() + 4);
    for (const uint8_t byte : {uint8_t(0xff), uint8_t(0xe1), uint8_t((exif.size() + 2) >> 8), uint8_t(exif.size() + 2)})
        segment.push_back(byte);
    for (const uint8_t byte : exif)
        segment.push_back(byte);
    return segment;
}

// The JPEG with the segment put right after its start marker, before everything else.
inline std::vector<uint8_t> WithSegment(const std::vector<uint8_t> &jpeg, const std::vector<uint8_t> &segment)
{
    if (jpeg.size() < 2)
        return jpeg;
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

inline std::vector<uint8_t> WithExifOrientation(const std::vector<uint8_t> &jpeg, int orientation, bool bigEndian = false)
{
    return WithSegment(jpeg, ExifOrientationSegment(orientation, bigEndian));
}

// Where a picture's first stored row and first stored column lie once it is shown
// upright, for each orientation value, as the EXIF standard describes the tag.
enum class Side { Top, Bottom, Left, Right };
struct OrientationRow
{
    int orientation;
    const char *name;
    Side firstRow, firstColumn;
};
inline constexpr OrientationRow kOrientationRows[] = {
    {1, "upright", Side::Top, Side::Left},
    {2, "mirrored", Side::Top, Side::Right},
    {3, "upside down", Side::Bottom, Side::Right},
    {4, "mirrored upside down", Side::Bottom, Side::Left},
    {5, "transposed", Side::Left, Side::Top},
    {6, "turned right", Side::Right, Side::Top},
    {7, "transversed", Side::Right, Side::Bottom},
    {8, "turned left", Side::Left, Side::Bottom},
};

} // namespace testsupport
