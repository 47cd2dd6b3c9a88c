/*
 * Checks that pictures are turned upright as their EXIF orientation says, by painting recognisable
 * bands along two sides of a stored picture and looking for them afterwards. Marked paints the
 * picture, which is turned either directly by core::Oriented or by decoding a JPEG given an
 * orientation tag. ExpectShownAs then samples a few points and compares them with the shared
 * orientation table. The last test goes the other way: damaged tags must leave the picture as
 * stored.
 */
#include "common/ExifJpeg.h"
#include "core/JpegCodec.h"
#include "core/PictureCodec.h"
#include "core/PictureHeader.h"
#include "core/PictureOrientation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testsupport::kOrientationRows;
using testsupport::OrientationRow;
using testsupport::Side;
using Colour = std::array<int, 3>;

// Width of the painted bands. A JPEG with 4:2:0 chroma works in units of 16 pixels, so a band
// fills whole units and a sample from its middle stays clear of blurred edges. The picture is 96 x
// 48: unequal sides show a swap, and three blocks on the short side still leave a middle one free
// of corner and band.
constexpr int kBlock = 16;
constexpr int kWidth = 6 * kBlock;
constexpr int kHeight = 3 * kBlock;
// The colours must stay apart in grey as well: their averages are 170 for the corner, 85 for the
// first row, 66 for the first column and 40 for the rest.
constexpr Colour kCorner = {255, 255, 0};
constexpr Colour kFirstRow = {255, 0, 0};
constexpr Colour kFirstColumn = {0, 200, 0};
constexpr Colour kRest = {40, 40, 40};

// A stored picture whose first row (red), first column (green) and the corner where
// they meet (yellow) can be found again however it is turned.
core::PixelBuffer Marked(core::PixelFormat format, int width = kWidth, int height = kHeight)
{
    core::PixelBuffer picture = core::PixelBuffer::Allocate(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The corner is asked about first, since it lies in both bands and would otherwise
            // come out red.
            const Colour c = x < kBlock && y < kBlock ? kCorner : y < kBlock ? kFirstRow : x < kBlock ? kFirstColumn : kRest;
            uint8_t *p = picture.Row(y) + x * core::BytesPerPixel(format);
            if (format == core::PixelFormat::Grey8) {
                // A plain average, not the weighting a codec uses. Expected repeats the same
                // formula, so the two must change together; grey made by the JPEG decoder can't be
                // compared with it.
                p[0] = uint8_t((c[0] + c[1] + c[2]) / 3);
            } else if (format == core::PixelFormat::Rgb888) {
                for (int i = 0; i < 3; ++i)
                    p[i] = uint8_t(c[size_t(i)]);
            } else {
                const uint32_t argb = core::Argb(c[0], c[1], c[2]);
                // Copied as a whole 32-bit value, in the machine's own byte order; At reads it
                // back the same way.
                std::memcpy(p, &argb, 4);
            }
        }
    // Two different resolutions, so that a turn which swaps the sides but forgets the resolution
    // is noticed.
    picture.dpiX = 300;
    picture.dpiY = 150;
    return picture;
}

// Brings the pixel to three channels whatever the format, grey being repeated, so that one
// comparison serves for all of them. The point must lie inside the picture.
Colour At(const core::PixelBuffer &picture, int x, int y)
{
    const uint8_t *p = picture.Row(y) + x * core::BytesPerPixel(picture.Format());
    switch (picture.Format()) {
    case core::PixelFormat::Grey8:
        return {p[0], p[0], p[0]};
    case core::PixelFormat::Argb32: {
        uint32_t argb;
        std::memcpy(&argb, p, 4);
        return {core::RedOf(argb), core::GreenOf(argb), core::BlueOf(argb)};
    }
    default:
        return {p[0], p[1], p[2]};
    }
}

Colour Expected(Colour c, core::PixelFormat format)
{
    if (format != core::PixelFormat::Grey8)
        return c;
    const int grey = (c[0] + c[1] + c[2]) / 3;
    return {grey, grey, grey};
}

// A point half a block inside the middle of a side of the upright picture.
std::array<int, 2> MiddleOf(Side side, int width, int height)
{
    // With 48 rows the bottom point is at 48 - 1 - 8 = 39, inside the band of rows 32 to 47. Half
    // the other side lands outside the corner blocks, even at 48 pixels: 24 is in the middle
    // block.
    switch (side) {
    case Side::Top:
        return {width / 2, kBlock / 2};
    case Side::Bottom:
        return {width / 2, height - 1 - kBlock / 2};
    case Side::Left:
        return {kBlock / 2, height / 2};
    case Side::Right:
        return {width - 1 - kBlock / 2, height / 2};
    }
    return {0, 0};
}

// The point half a block inside the corner where two sides meet.
std::array<int, 2> CornerOf(Side a, Side b, int width, int height)
{
    // Starts at the top left, so Left and Top need no case of their own, and the two sides may
    // come in either order.
    int x = kBlock / 2, y = kBlock / 2;
    for (const Side side : {a, b}) {
        if (side == Side::Right)
            x = width - 1 - kBlock / 2;
        if (side == Side::Bottom)
            y = height - 1 - kBlock / 2;
    }
    return {x, y};
}

// The tolerance holds for each channel by itself and is inclusive; 0 asks for equal colours.
bool Near(Colour a, Colour b, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

std::string Text(Colour c)
{
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// Checks that the upright picture shows the stored one as the row of the table says.
void ExpectShownAs(const core::PixelBuffer &upright, const OrientationRow &row, core::PixelFormat format, int tolerance,
    int storedWidth = kWidth, int storedHeight = kHeight)
{
    // Orientations 5 to 8 exchange width and height. Tag 6, for example, puts the first stored row
    // on the right and the first column on top: 96 x 48 becomes 48 x 96, red is looked for at
    // 39,48 and the yellow corner at 39,8.
    const bool swapped = row.orientation >= 5;
    // These assertions end only this helper, not the calling test, but they do so before a pixel
    // of a missing or wrongly sized picture is read.
    ASSERT_FALSE(upright.IsNull());
    ASSERT_EQ(upright.Width(), swapped ? storedHeight : storedWidth);
    ASSERT_EQ(upright.Height(), swapped ? storedWidth : storedHeight);
    const int w = upright.Width(), h = upright.Height();
    const struct
    {
        const char *what;
        std::array<int, 2> at;
        Colour colour;
    } checks[] = {
        {"first stored row", MiddleOf(row.firstRow, w, h), kFirstRow},
        {"first stored column", MiddleOf(row.firstColumn, w, h), kFirstColumn},
        {"first stored pixel", CornerOf(row.firstRow, row.firstColumn, w, h), kCorner},
        {"middle", {w / 2, h / 2}, kRest},
    };
    for (const auto &check : checks) {
        const Colour seen = At(upright, check.at[0], check.at[1]);
        EXPECT_TRUE(Near(seen, Expected(check.colour, format), tolerance))
            << check.what << " at " << check.at[0] << "," << check.at[1] << " is " << Text(seen);
    }
}

std::vector<uint8_t> MarkedJpeg()
{
    std::vector<uint8_t> jpeg;
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(core::EncodeJpeg(Marked(core::PixelFormat::Rgb888).View(), 300, 150, 95, jpeg));
    return jpeg;
}

TEST(PictureOrientation, EachOrientationTurnsTheStoredPixelsAsTheTagSays)
{
    for (const core::PixelFormat format : {core::PixelFormat::Grey8, core::PixelFormat::Rgb888, core::PixelFormat::Argb32})
        for (const OrientationRow &row : kOrientationRows) {
            SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(core::BytesPerPixel(format)) + " bytes a pixel");
            const core::PixelBuffer stored = Marked(format);
            const core::PixelBuffer upright
                = core::Oriented(stored.View(), stored.dpiX, stored.dpiY, core::Orientation(row.orientation));
            // Turning moves pixels without recalculating them, so no tolerance is given.
            ExpectShownAs(upright, row, format, 0);
            // The resolution goes with the sides.
            EXPECT_EQ(upright.dpiX, row.orientation >= 5 ? 150 : 300);
            EXPECT_EQ(upright.dpiY, row.orientation >= 5 ? 300 : 150);
        }
}

TEST(PictureOrientation, LargePicturesTurnedInTwoHalvesLoseAndRepeatNoPixel)
{
    // Large enough to be turned by two threads, each half of the upright rows; odd sizes,
    // so that no half and no tile is whole.
    constexpr int kLargeWidth = 1301, kLargeHeight = 853;
    for (const OrientationRow &row : kOrientationRows) {
        SCOPED_TRACE(row.name);
        const core::PixelBuffer stored = Marked(core::PixelFormat::Grey8, kLargeWidth, kLargeHeight);
        const core::PixelBuffer upright
            = core::Oriented(stored.View(), stored.dpiX, stored.dpiY, core::Orientation(row.orientation));
        ExpectShownAs(upright, row, core::PixelFormat::Grey8, 0, kLargeWidth, kLargeHeight);
        // Every grey level as often as before: every upright pixel written, once.
        std::array<int64_t, 256> before {}, after {};
        // ExpectShownAs looks at four points only; the counts cover the rest of the 1301 x 853
        // pixels. A row left out or written twice at the seam would shift them.
        for (int y = 0; y < stored.Height(); ++y)
            for (int x = 0; x < stored.Width(); ++x)
                ++before[stored.Row(y)[x]];
        for (int y = 0; y < upright.Height(); ++y)
            for (int x = 0; x < upright.Width(); ++x)
                ++after[upright.Row(y)[x]];
        EXPECT_EQ(before, after);
    }
}

TEST(PictureOrientation, TaggedJpegsDecodeUprightInEitherByteOrderAndAsStoredOnRequest)
{
    const std::vector<uint8_t> plain = MarkedJpeg();
    for (const bool bigEndian : {false, true})
        for (const OrientationRow &row : kOrientationRows) {
            SCOPED_TRACE(std::string(row.name) + (bigEndian ? ", big-endian" : ", little-endian"));
            const std::vector<uint8_t> tagged = testsupport::WithExifOrientation(plain, row.orientation, bigEndian);
            EXPECT_EQ(int(core::JpegOrientation(tagged.data(), tagged.size())), row.orientation);

            core::PixelBuffer upright;
            ASSERT_TRUE(core::DecodePicture(tagged.data(), tagged.size(), core::ImageType::None, upright));
            // Room for JPEG loss. Any two of the painted colours differ by at least 160 in some
            // channel, so 40 can't mistake one for another.
            ExpectShownAs(upright, row, core::PixelFormat::Rgb888, 40);
            // Turned grey while decoding, then turned upright, like the barcode reader loads.
            core::PixelBuffer grey;
            ASSERT_TRUE(core::DecodePicture(tagged.data(), tagged.size(), core::ImageType::Jpeg, grey, true));
            EXPECT_EQ(grey.Format(), core::PixelFormat::Grey8);
            // The width tells whether the grey path turned the picture too: it is 48 for
            // orientations 5 to 8 and 96 for the others.
            EXPECT_EQ(grey.Width(), upright.Width());

            core::PixelBuffer stored;
            ASSERT_TRUE(core::DecodePicture(tagged.data(), tagged.size(), core::ImageType::Jpeg, stored, false,
                                            core::PixelOrder::AsStored));
            // The stored size holds for all orientations here, even those that swap the sides.
            EXPECT_EQ(stored.Width(), kWidth);
            EXPECT_EQ(stored.Height(), kHeight);

            // The header reader, which sizes PDF pages, tells both sizes.
            const auto header = core::PictureHeader::Parse(tagged.data(), tagged.size());
            ASSERT_TRUE(header.has_value());
            EXPECT_EQ(int(header->orientation), row.orientation);
            EXPECT_EQ(header->width, kWidth);
            EXPECT_EQ(header->UprightWidth(), upright.Width());
            EXPECT_EQ(header->UprightHeight(), upright.Height());
        }
}

TEST(PictureOrientation, BrokenOrOddTagsLeaveThePictureAsStored)
{
    const std::vector<uint8_t> plain = MarkedJpeg();
    const std::vector<uint8_t> good = testsupport::ExifOrientationSegment(6);
    // The segment is FF E1, two length bytes, "Exif\0\0", then the TIFF header at 10.
    constexpr size_t kTiff = 10;
    // Overwrites bytes in a copy of the good segment and leaves its length alone. at() throws if a
    // change would run past the end, so a wrong offset in the table can't corrupt memory.
    const auto changed = [&good](size_t at, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> segment = good;
        for (const uint8_t byte : bytes)
            segment.at(at++) = byte;
        return segment;
    };
    // Cuts the segment and corrects its length, so that the file around it stays well formed. The
    // length counts its own two bytes but not the marker: keeping 26 bytes stores 24.
    const auto shortened = [&good](size_t keep) {
        std::vector<uint8_t> segment(good.begin(), good.begin() + long(keep));
        segment[2] = uint8_t((keep - 2) >> 8);
        segment[3] = uint8_t(keep - 2);
        return segment;
    };
    struct Row
    {
        const char *name;
        std::vector<uint8_t> segment;
    };
    // Offsets from kTiff follow the TIFF layout, low byte first: byte order at 0, the number 42 at
    // 2, the directory's offset at 4, its entry count at 8, then the entry with its type at 12 and
    // value count at 14. Each row breaks one of these, the value, the signature or the length.
    const std::vector<Row> rows = {
        {"value 0", testsupport::ExifOrientationSegment(0)},
        {"value 9", testsupport::ExifOrientationSegment(9)},
        {"value 65535", testsupport::ExifOrientationSegment(65535)},
        {"no byte order mark", changed(kTiff, {'X', 'X'})},
        {"not 42 after the byte order", changed(kTiff + 2, {43, 0})},
        {"directory beyond the block", changed(kTiff + 4, {0xf0, 0xff, 0, 0})},
        {"directory inside the header", changed(kTiff + 4, {2, 0, 0, 0})},
        {"a directory without entries", changed(kTiff + 8, {0, 0})},
        {"orientation of type LONG", changed(kTiff + 12, {4, 0})},
        {"orientation with two values", changed(kTiff + 14, {2, 0})},
        {"block cut inside the entry", shortened(kTiff + 16)},
        {"block of the signature only", shortened(kTiff)},
        {"not EXIF but XMP", changed(4, {'h', 't', 't', 'p', ':', '/'})},
        // A segment length running past the file leaves no room for the picture: only
        // the orientation reader is asked about it.
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<uint8_t> tagged = testsupport::WithSegment(plain, row.segment);
        EXPECT_EQ(core::JpegOrientation(tagged.data(), tagged.size()), core::Orientation::Upright);
        core::PixelBuffer picture;
        // A bad tag costs the turn, not the picture: decoding must still succeed.
        ASSERT_TRUE(core::DecodePicture(tagged.data(), tagged.size(), core::ImageType::Jpeg, picture));
        EXPECT_EQ(picture.Width(), kWidth);
        EXPECT_EQ(picture.Height(), kHeight);
        const auto header = core::PictureHeader::Parse(tagged.data(), tagged.size());
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->orientation, core::Orientation::Upright);
    }
    // The first EXIF block counts; a second one is not looked at.
    const std::vector<uint8_t> twice
        = testsupport::WithSegment(testsupport::WithExifOrientation(plain, 3), testsupport::ExifOrientationSegment(8));
    // WithSegment puts its segment ahead of the one already there, so the reader meets 8 before 3.
    EXPECT_EQ(core::JpegOrientation(twice.data(), twice.size()), core::Orientation::QuarterLeft);
    EXPECT_EQ(core::PictureHeader::Parse(twice.data(), twice.size())->orientation, core::Orientation::QuarterLeft);
    // Every prefix of a tagged file: the tag counts once its whole segment is there, and
    // nothing is read beyond the bytes given.
    const std::vector<uint8_t> tagged = testsupport::WithExifOrientation(plain, 6);
    // The 2 is the start-of-image marker ahead of the segment. Sizes run from an empty file to a
    // few bytes past the segment's end, so the answer changes from Upright to QuarterRight exactly
    // once, at 2 + good.size().
    for (size_t size = 0; size < 2 + good.size() + 8; ++size) {
        // A copy of just these bytes, so that a read beyond them leaves the vector, where a memory
        // checker can notice it, instead of finding the rest of the file.
        std::vector<uint8_t> prefix(tagged.begin(), tagged.begin() + long(size));
        EXPECT_EQ(core::JpegOrientation(prefix.data(), prefix.size()),
                  size >= 2 + good.size() ? core::Orientation::QuarterRight : core::Orientation::Upright)
            << size;
    }
}

} // namespace
