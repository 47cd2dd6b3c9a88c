#include "core/CodecSupport.h"
#include "core/JpegCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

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

namespace {

// A JPEG written by libjpeg itself, so that the test chooses what our encoder never
// writes: the chroma subsampling, restart markers, one component.
struct JpegLayout
{
    int width, height;
    int components;            // 1 or 3
    int hSample, vSample;      // luma sampling factors (chroma at 1 x 1)
    int restartRows;           // restart marker every so many MCU rows; 0 none
};

std::vector<uint8_t> WriteJpeg(const JpegLayout &layout)
{
    std::vector<uint8_t> pixels(size_t(layout.width) * size_t(layout.height) * size_t(layout.components));
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x)
            for (int c = 0; c < layout.components; ++c) {
                // A gradient with texture, so that every block carries data.
                const unsigned texture = unsigned(x * 7919 + y * 104729 + c * 31) % 61u;
                pixels[(size_t(y) * size_t(layout.width) + size_t(x)) * size_t(layout.components) + size_t(c)] =
                    uint8_t((x * 200 / layout.width + y * 50 / layout.height + c * 40 + texture) & 0xff);
            }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long bytes = 0;
    jpeg_mem_dest(&cinfo, &buffer, &bytes);
    cinfo.image_width = JDIMENSION(layout.width);
    cinfo.image_height = JDIMENSION(layout.height);
    cinfo.input_components = layout.components;
    cinfo.in_color_space = layout.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    cinfo.comp_info[0].h_samp_factor = layout.hSample;
    cinfo.comp_info[0].v_samp_factor = layout.vSample;
    cinfo.restart_in_rows = layout.restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = pixels.data() + size_t(cinfo.next_scanline) * size_t(layout.width) * size_t(layout.components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> file(buffer, buffer + bytes);
    std::free(buffer);
    return file;
}

bool SamePicture(const core::PixelBuffer &a, const core::PixelBuffer &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Format() != b.Format() || a.dpiX != b.dpiX)
        return false;
    const size_t rowBytes = size_t(a.Width()) * (a.Format() == core::PixelFormat::Grey8 ? 1 : 3);
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.Row(y), b.Row(y), rowBytes) != 0)
            return false;
    return true;
}

} // namespace

// Large pictures are decoded by two threads at once, the lower one skipping the rows
// above its share: every row, in colour and in grey, must be what one thread decodes,
// whatever the subsampling (which decides how rows are made from their neighbours),
// with restart markers, at sizes that split the picture off the block grid, and for
// files cut short or damaged (which the shared decode leaves to one thread).
TEST(JpegCodec, TwoThreadsDecodeWhatOneThreadDecodes)
{
    struct Row
    {
        const char *name;
        JpegLayout layout;
        size_t keep;   // bytes of the file kept, 0 all
        size_t damageAt;   // a byte overwritten at this fraction of the file in 1/1000; 0 none
    };
    const std::vector<Row> rows = {
        {"4:2:0", {1201, 1003, 3, 2, 2, 0}, 0, 0},
        {"4:2:2", {1283, 997, 3, 2, 1, 0}, 0, 0},
        {"4:4:4", {1024, 1024, 3, 1, 1, 0}, 0, 0},
        {"4:4:0", {1100, 1001, 3, 1, 2, 0}, 0, 0},
        {"grey", {1500, 999, 1, 1, 1, 0}, 0, 0},
        {"4:2:0 with restart markers", {1201, 1003, 3, 2, 2, 3}, 0, 0},
        {"4:2:0 tall", {733, 2611, 3, 2, 2, 0}, 0, 0},
        {"4:2:0 cut short", {1201, 1003, 3, 2, 2, 0}, 1, 0},
        {"4:2:0 damaged low down", {1201, 1003, 3, 2, 2, 0}, 0, 900},
        {"4:2:0 damaged high up", {1201, 1003, 3, 2, 2, 0}, 0, 150},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> file = WriteJpeg(row.layout);
        if (row.keep)
            file.resize(file.size() * 3 / 4);
        if (row.damageAt)
            file[file.size() * row.damageAt / 1000] ^= 0x5a;
        core::PixelBuffer one, two;
        ASSERT_TRUE(core::DecodeJpeg(file.data(), file.size(), one, 1));
        ASSERT_TRUE(core::DecodeJpeg(file.data(), file.size(), two, 2));
        EXPECT_TRUE(SamePicture(one, two)) << "colour";
        ASSERT_TRUE(core::DecodeJpegGrey(file.data(), file.size(), one, 1));
        ASSERT_TRUE(core::DecodeJpegGrey(file.data(), file.size(), two, 2));
        EXPECT_TRUE(SamePicture(one, two)) << "grey";
    }
}
