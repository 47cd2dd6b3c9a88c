#include "ImageTestUtil.h"
#include "core/PngCodec.h"
#include "imagekit/CoreImage.h"
#include "imagekit/Picture.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <optional>

using namespace imagetest;

namespace {

struct Phys
{
    png_uint_32 x, y;
    int unit;
};

// A PNG written straight with libpng, for the variants our writer never makes.
struct PngFixture
{
    int width = 3;
    int height = 2;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::vector<int>> samples; // per row, per sample (not packed)
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    std::optional<png_color_16> transparentColour;
    std::optional<Phys> phys;

    QByteArray Build() const
    {
        QByteArray out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep data, size_t length) {
                static_cast<QByteArray *>(png_get_io_ptr(p))
                    ->append(reinterpret_cast<const char *>(data), qsizetype(length));
            },
            nullptr);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colourType,
            interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
            PNG_FILTER_TYPE_DEFAULT);
        if (!palette.empty())
            png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (!paletteAlpha.empty())
            png_set_tRNS(png, info, paletteAlpha.data(), int(paletteAlpha.size()), nullptr);
        if (transparentColour) {
            png_color_16 colour = *transparentColour;
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
        if (phys)
            png_set_pHYs(png, info, phys->x, phys->y, phys->unit);
        png_write_info(png, info);
        // Pack the samples into rows of the file's bit depth (16-bit samples big-endian).
        std::vector<std::vector<png_byte>> rows;
        for (const auto &row : samples) {
            std::vector<png_byte> packed;
            int bits = 0;
            for (const int v : row) {
                if (bitDepth == 16) {
                    packed.push_back(png_byte(v >> 8));
                    packed.push_back(png_byte(v));
                } else if (bitDepth == 8) {
                    packed.push_back(png_byte(v));
                } else {
                    if (bits % 8 == 0)
                        packed.push_back(0);
                    packed.back() |= png_byte(v << (8 - bitDepth - bits % 8));
                    bits += bitDepth;
                }
            }
            rows.push_back(packed);
        }
        std::vector<png_bytep> pointers;
        for (auto &row : rows)
            pointers.push_back(row.data());
        png_write_image(png, pointers.data());
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return out;
    }
};

// Sets the size in the IHDR chunk and mends its CRC.
QByteArray WithSize(QByteArray png, uint32_t width, uint32_t height)
{
    auto put = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(v >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(png.constData() + 12), 17);
    put(29, uint32_t(crc));
    return png;
}

struct Case
{
    const char *name;
    PngFixture fixture;
    QImage::Format format;
    std::vector<std::vector<QRgb>> pixels;
    int tolerance = 0;
};

} // namespace

TEST(PngCodec, ReadsEveryColourTypeAndDepth)
{
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    std::vector<Case> cases;
    auto grey = [](int v) { return qRgb(v, v, v); };
    {
        Case c {"grey 1 bit", {}, QImage::Format_Grayscale8, {{white, black, white}, {black, white, white}}};
        c.fixture.colourType = PNG_COLOR_TYPE_GRAY;
        c.fixture.bitDepth = 1;
        c.fixture.samples = {{1, 0, 1}, {0, 1, 1}};
        cases.push_back(c);
    }
    {
        Case c {
            "grey 2 bit", {}, QImage::Format_Grayscale8, {{grey(0), grey(85), grey(170)}, {grey(255), white, black}}};
        c.fixture.colourType = PNG_COLOR_TYPE_GRAY;
        c.fixture.bitDepth = 2;
        c.fixture.samples = {{0, 1, 2}, {3, 3, 0}};
        cases.push_back(c);
    }
    {
        Case c {
            "grey 4 bit", {}, QImage::Format_Grayscale8, {{grey(0), grey(136), grey(255)}, {grey(17), black, white}}};
        c.fixture.colourType = PNG_COLOR_TYPE_GRAY;
        c.fixture.bitDepth = 4;
        c.fixture.samples = {{0, 8, 15}, {1, 0, 15}};
        cases.push_back(c);
    }
    {
        Case c {"grey 16 bit", {}, QImage::Format_Grayscale8, {{black, grey(128), white}, {grey(18), black, white}}, 1};
        c.fixture.colourType = PNG_COLOR_TYPE_GRAY;
        c.fixture.bitDepth = 16;
        c.fixture.samples = {{0, 0x8080, 0xffff}, {0x1234, 0, 0xffff}};
        cases.push_back(c);
    }
    {
        Case c {"RGB 16 bit", {}, QImage::Format_RGB888, {{qRgb(255, 0, 128), black, white}, {white, white, black}}, 1};
        c.fixture.bitDepth = 16;
        c.fixture.samples = {{0xffff, 0, 0x8080, 0, 0, 0, 0xffff, 0xffff, 0xffff},
            {0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0, 0, 0}};
        cases.push_back(c);
    }
    {
        Case c {"palette 2 bit", {}, QImage::Format_Indexed8,
            {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}, {qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(255, 0, 0)}}};
        c.fixture.colourType = PNG_COLOR_TYPE_PALETTE;
        c.fixture.bitDepth = 2;
        c.fixture.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        c.fixture.samples = {{0, 1, 2}, {2, 0, 0}};
        cases.push_back(c);
    }
    {
        Case c {"palette with transparency", {}, QImage::Format_Indexed8,
            {{qRgba(255, 0, 0, 0), qRgba(0, 255, 0, 128), qRgb(0, 0, 255)},
                {qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(0, 0, 255)}}};
        c.fixture.colourType = PNG_COLOR_TYPE_PALETTE;
        c.fixture.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        c.fixture.paletteAlpha = {0, 128};
        c.fixture.samples = {{0, 1, 2}, {2, 2, 2}};
        cases.push_back(c);
    }
    {
        Case c {"grey and alpha", {}, QImage::Format_ARGB32,
            {{qRgba(10, 10, 10, 255), qRgba(20, 20, 20, 0), qRgba(30, 30, 30, 77)},
                {qRgba(40, 40, 40, 1), qRgba(50, 50, 50, 2), qRgba(60, 60, 60, 3)}}};
        c.fixture.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
        c.fixture.samples = {{10, 255, 20, 0, 30, 77}, {40, 1, 50, 2, 60, 3}};
        cases.push_back(c);
    }
    {
        Case c {"RGBA", {}, QImage::Format_ARGB32,
            {{qRgba(1, 2, 3, 4), qRgba(5, 6, 7, 8), qRgba(9, 10, 11, 12)},
                {qRgba(13, 14, 15, 16), qRgba(17, 18, 19, 20), qRgba(21, 22, 23, 24)}}};
        c.fixture.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        c.fixture.samples = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}};
        cases.push_back(c);
    }
    {
        Case c {"RGB with a transparent colour", {}, QImage::Format_ARGB32,
            {{qRgba(9, 9, 9, 0), qRgb(1, 2, 3), qRgb(1, 2, 3)}, {qRgb(1, 2, 3), qRgba(9, 9, 9, 0), qRgb(1, 2, 3)}}};
        c.fixture.transparentColour = png_color_16 {0, 9, 9, 9, 0};
        c.fixture.samples = {{9, 9, 9, 1, 2, 3, 1, 2, 3}, {1, 2, 3, 9, 9, 9, 1, 2, 3}};
        cases.push_back(c);
    }
    {
        Case c {"grey with a transparent value", {}, QImage::Format_ARGB32,
            {{qRgba(5, 5, 5, 0), qRgb(6, 6, 6), qRgb(7, 7, 7)}, {qRgb(6, 6, 6), qRgba(5, 5, 5, 0), qRgb(7, 7, 7)}}};
        c.fixture.colourType = PNG_COLOR_TYPE_GRAY;
        c.fixture.transparentColour = png_color_16 {0, 0, 0, 0, 5};
        c.fixture.samples = {{5, 6, 7}, {6, 5, 7}};
        cases.push_back(c);
    }
    for (const Case &c : cases) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (interlaced ? " interlaced" : ""));
            PngFixture fixture = c.fixture;
            fixture.interlaced = interlaced;
            imagekit::Picture picture;
            ASSERT_TRUE(picture.LoadMemory(fixture.Build()));
            EXPECT_EQ(picture.View().format(), c.format);
            ASSERT_EQ(picture.Width(), 3);
            ASSERT_EQ(picture.Height(), 2);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) {
                    const QRgb got = picture.View().pixel(x, y);
                    const QRgb want = c.pixels[size_t(y)][size_t(x)];
                    EXPECT_NEAR(qRed(got), qRed(want), c.tolerance) << x << "," << y;
                    EXPECT_NEAR(qGreen(got), qGreen(want), c.tolerance) << x << "," << y;
                    EXPECT_NEAR(qBlue(got), qBlue(want), c.tolerance) << x << "," << y;
                    EXPECT_EQ(qAlpha(got), qAlpha(want)) << x << "," << y;
                }
        }
    }
}

TEST(PngCodec, ReadsPhysAsDpi)
{
    const struct
    {
        const char *name;
        std::optional<Phys> phys;
        int dpiX, dpiY;
    } rows[] = {
        {"300 dpi", Phys {11811, 11811, PNG_RESOLUTION_METER}, 300, 300},
        {"100 by 200 dpi", Phys {3937, 7874, PNG_RESOLUTION_METER}, 100, 200},
        {"72 dpi", Phys {2835, 2835, PNG_RESOLUTION_METER}, 72, 72},
        {"aspect ratio only", Phys {2, 1, PNG_RESOLUTION_UNKNOWN}, 96, 96},
        {"zero", Phys {0, 0, PNG_RESOLUTION_METER}, 96, 96},
        {"none", std::nullopt, 96, 96},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        PngFixture fixture;
        fixture.samples = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
        fixture.phys = row.phys;
        imagekit::Picture picture;
        ASSERT_TRUE(picture.LoadMemory(fixture.Build(), core::ImageType::Png));
        EXPECT_EQ(picture.DpiX(), row.dpiX);
        EXPECT_EQ(picture.DpiY(), row.dpiY);
    }
}

TEST(PngCodec, WritesPhysInPixelsPerMetre)
{
    imagekit::Picture picture = MakeFixture(QImage::Format_RGB888);
    picture.SetDpi(200, 300);
    std::vector<uint8_t> out;
    ASSERT_TRUE(picture.SaveMemory(out, core::ImageType::Png));
    const QByteArray bytes(reinterpret_cast<const char *>(out.data()), qsizetype(out.size()));
    const qsizetype at = bytes.indexOf("pHYs");
    ASSERT_GT(at, 0);
    auto u32 = [&](qsizetype i) {
        return uint32_t(uchar(bytes[i])) << 24 | uint32_t(uchar(bytes[i + 1])) << 16
            | uint32_t(uchar(bytes[i + 2])) << 8 | uint32_t(uchar(bytes[i + 3]));
    };
    EXPECT_EQ(u32(at + 4), 7874u);
    EXPECT_EQ(u32(at + 8), 11811u);
    EXPECT_EQ(bytes[at + 12], char(1));
}

TEST(PngCodec, WritesPalettesWithTransparency)
{
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(255, 0, 0, 0), qRgba(0, 0, 255, 200)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    std::vector<uint8_t> out;
    ASSERT_TRUE(imagekit::Picture(indexed).SaveMemory(out, core::ImageType::Png));
    imagekit::Picture back;
    ASSERT_TRUE(back.LoadMemory(out.data(), out.size()));
    EXPECT_EQ(back.View().format(), QImage::Format_Indexed8);
    EXPECT_EQ(back.View().pixel(0, 0), qRgba(255, 0, 0, 0));
    EXPECT_EQ(back.View().pixel(1, 0), qRgba(0, 0, 255, 200));
}

TEST(PngCodec, RefusesDamagedFiles)
{
    PngFixture fixture;
    fixture.width = 40;
    fixture.height = 30;
    for (int y = 0; y < 30; ++y) {
        std::vector<int> row;
        for (int i = 0; i < 120; ++i)
            row.push_back((i * 7 + y * 13) % 256);
        fixture.samples.push_back(row);
    }
    const QByteArray valid = fixture.Build();
    ASSERT_TRUE(imagekit::Picture().LoadMemory(valid));
    const qsizetype idat = valid.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    QByteArray badCrc = valid;
    badCrc[idat + 10] = char(badCrc[idat + 10] ^ 0x55);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"end chunk missing", valid.left(valid.size() - 12)},
        {"cut in the image data", valid.left(idat + 20)},
        {"cut after the signature", valid.left(8)},
        {"damaged image data", badCrc},
        {"wider than allowed", WithSize(valid, 40000, 30)},
        {"more pixels than allowed", WithSize(valid, 25000, 25000)},
        {"zero width", WithSize(valid, 0, 30)},
        {"claims more rows than it has", WithSize(valid, 40, 3000)},
        // Found by fuzz_png: a palette file whose image data breaks once the palette has
        // been read (the colour table leaked when libpng jumped out).
        {"palette file with broken image data",
            QByteArray::fromBase64(
                "iVBORw0KGgoAAAANSUhEUgAAAA0AAAAJCAMAAADepFZYAAAAMFBMVEUA/wAQ70Ag34Awz8BAvwBQr0Bgn4Bwj8CAfwCQb0CgX4"
                "CwT8DAPwDQL0DgH4DwD8B203kVAAAAEHRSTlP///8A////////////////8M8+MgAAAAlwSFlzAAALEwAACxMBAJqcGAAA"
                "AC5JREFUCJlVx7cBACAMBLEzNjntvy3to05gySOX2vqY68tGc9BcvqCjCTE0jYkH264DoxJHi4YAAAAASUVORK5CYII=")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        core::PixelBuffer out;
        EXPECT_FALSE(core::DecodePng(
            reinterpret_cast<const uint8_t *>(row.bytes.constData()), size_t(row.bytes.size()), out));
        EXPECT_TRUE(out.IsNull());
    }
}
