#include "core/CodecSupport.h"
#include "core/JpegCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

core::PixelBuffer Gradient(int width, int height)
{
    core::PixelBuffer picture = core::PixelBuffer::Allocate(width, height, core::PixelFormat::Rgb888);
    for (int y = 0; y < height; ++y) {
        uint8_t *row = picture.Row(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uint8_t(x * 255 / width);
            row[3 * x + 1] = uint8_t(y * 255 / height);
            row[3 * x + 2] = 128;
        }
    }
    return picture;
}

// The JPEG without its Huffman table segments (DHT, 0xFFC4), as many USB cameras send
// their MJPEG frames.
std::vector<uint8_t> WithoutHuffmanTables(const std::vector<uint8_t> &jpeg)
{
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xff) {
        const uint8_t code = jpeg[at + 1];
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (code == 0xda) { // start of scan: the rest is entropy-coded data
            out.insert(out.end(), jpeg.begin() + long(at), jpeg.end());
            return out;
        }
        if (code != 0xc4)
            out.insert(out.end(), jpeg.begin() + long(at), jpeg.begin() + long(at + 2 + length));
        at += 2 + length;
    }
    return {};
}

TEST(JpegCodec, FramesWithoutHuffmanTablesDecodeWithTheStandardOnes)
{
    const core::PixelBuffer picture = Gradient(64, 48);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(core::EncodeJpeg(picture.View(), 96, 96, 90, jpeg));
    const std::vector<uint8_t> bare = WithoutHuffmanTables(jpeg);
    ASSERT_FALSE(bare.empty());
    ASSERT_LT(bare.size(), jpeg.size()) << "the encoder wrote tables to take out";

    core::PixelBuffer full;
    ASSERT_TRUE(core::DecodeJpeg(bare.data(), bare.size(), full));
    EXPECT_EQ(full.Width(), 64);
    EXPECT_EQ(full.Height(), 48);

    std::vector<uint8_t> rows;
    int width = 0, height = 0;
    const core::RowTarget target = [&](int w, int h, size_t &stride) {
        width = w;
        height = h;
        stride = size_t(w) * 3;
        rows.resize(stride * size_t(h));
        return rows.data();
    };
    ASSERT_TRUE(core::DecodeJpegRgbScaled(bare.data(), bare.size(), 2, 1'000'000, target));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 24);
    // The picture survives: the middle pixel is near the original's.
    const uint8_t *middle = full.Row(24) + 3 * 32;
    EXPECT_NEAR(middle[0], picture.Row(24)[3 * 32], 8);
    EXPECT_NEAR(middle[1], picture.Row(24)[3 * 32 + 1], 8);
}

TEST(JpegCodec, ScaledDecodeRefusesPicturesOverItsPixelBound)
{
    const core::PixelBuffer picture = Gradient(40, 30);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(core::EncodeJpeg(picture.View(), 96, 96, 80, jpeg));
    bool asked = false;
    const core::RowTarget target = [&](int, int, size_t &) -> uint8_t * {
        asked = true;
        return nullptr;
    };
    EXPECT_FALSE(core::DecodeJpegRgbScaled(jpeg.data(), jpeg.size(), 1, 40 * 30 - 1, target));
    EXPECT_FALSE(asked) << "refused before any row is asked for";
    EXPECT_FALSE(core::DecodeJpegRgbScaled(jpeg.data(), jpeg.size(), 1, 40 * 30, target)) << "the target gave up";
    EXPECT_TRUE(asked);
}

} // namespace

// Rows of every width around the sizes the conversion works through at once, with
// every channel value: each grey byte is GreyOf of its pixel.
TEST(CodecSupport, GreyRowsAreGreyOfEachPixel)
{
    std::vector<uint8_t> rgb(3 * 1100), grey(1101);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 97 + i / 256);
    for (int width : {0, 1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 255, 1024, 1100}) {
        SCOPED_TRACE(width);
        std::fill(grey.begin(), grey.end(), uint8_t(7));
        core::GreyRowFromRgb(rgb.data(), grey.data(), width);
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(grey[size_t(x)], core::GreyOf(rgb[size_t(3 * x)], rgb[size_t(3 * x + 1)], rgb[size_t(3 * x + 2)]))
                << "pixel " << x;
        EXPECT_EQ(grey[size_t(width)], 7) << "nothing past the row is written";
    }
}
