#include "ImageTestUtil.h"
#include "core/BmpCodec.h"
#include "imagekit/CoreImage.h"
#include "imagekit/Picture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace imagetest;

namespace {

void Put16(QByteArray &b, int at, uint32_t v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}

void Put32(QByteArray &b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// A bitmap written field by field. `rows` are the pixel rows as they lie in the file
// (bottom row first unless topDown), unpadded; the builder pads them to 4 bytes.
struct BmpFixture
{
    int headerSize = 40;
    int width = 3;
    int height = 2;
    bool topDown = false;
    int bpp = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks; // written after a 40-byte header, inside a larger one
    std::vector<QRgb> palette;
    uint32_t coloursUsed = 0;
    int32_t pelsPerMetre = 0;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint8_t> compressed; // used instead of rows for RLE

    QByteArray Build() const
    {
        const bool core = headerSize == 12;
        const int entry = core ? 3 : 4;
        const int masksAfter = headerSize == 40 ? int(masks.size()) * 4 : 0;
        const int paletteOffset = 14 + headerSize + masksAfter;
        const int pixelOffset = paletteOffset + int(palette.size()) * entry;
        QByteArray pixels;
        if (!compressed.empty()) {
            pixels = QByteArray(reinterpret_cast<const char *>(compressed.data()), qsizetype(compressed.size()));
        } else {
            const int rowBytes = ((width * bpp + 31) / 32) * 4;
            for (const auto &row : rows) {
                QByteArray padded(rowBytes, '\0');
                std::memcpy(padded.data(), row.data(), std::min<size_t>(row.size(), size_t(rowBytes)));
                pixels += padded;
            }
        }
        QByteArray b(pixelOffset, '\0');
        b[0] = 'B';
        b[1] = 'M';
        Put32(b, 2, uint32_t(pixelOffset + pixels.size()));
        Put32(b, 10, uint32_t(pixelOffset));
        Put32(b, 14, uint32_t(headerSize));
        if (core) {
            Put16(b, 18, uint32_t(width));
            Put16(b, 20, uint32_t(height));
            Put16(b, 22, 1);
            Put16(b, 24, uint32_t(bpp));
        } else {
            Put32(b, 18, uint32_t(width));
            Put32(b, 22, uint32_t(topDown ? -height : height));
            Put16(b, 26, 1);
            Put16(b, 28, uint32_t(bpp));
            Put32(b, 30, compression);
            Put32(b, 34, uint32_t(pixels.size()));
            Put32(b, 38, uint32_t(pelsPerMetre));
            Put32(b, 42, uint32_t(pelsPerMetre));
            Put32(b, 46, coloursUsed);
            for (size_t i = 0; i < masks.size(); ++i)
                Put32(b, 54 + int(i) * 4, masks[i]);
        }
        for (size_t i = 0; i < palette.size(); ++i) {
            const int at = paletteOffset + int(i) * entry;
            b[at] = char(qBlue(palette[i]));
            b[at + 1] = char(qGreen(palette[i]));
            b[at + 2] = char(qRed(palette[i]));
        }
        return b + pixels;
    }
};

// File rows in order: the fixture's bottom row (d e f) first, unless top-down.
std::vector<std::vector<uint8_t>> Ordered(std::vector<uint8_t> top, std::vector<uint8_t> bottom, bool topDown)
{
    return topDown ? std::vector<std::vector<uint8_t>> {top, bottom} : std::vector<std::vector<uint8_t>> {bottom, top};
}

void Bgr(std::vector<uint8_t> &row, QRgb c, int extra = -1)
{
    row.push_back(uint8_t(qBlue(c)));
    row.push_back(uint8_t(qGreen(c)));
    row.push_back(uint8_t(qRed(c)));
    if (extra >= 0)
        row.push_back(uint8_t(extra));
}

const QList<QRgb> kSixColours
    = {kFixture[0][0], kFixture[0][1], kFixture[0][2], kFixture[1][0], kFixture[1][1], kFixture[1][2]};

struct Expectation
{
    const char *name;
    BmpFixture fixture;
    QImage::Format format;
    QRgb pixels[2][3];
};

imagekit::Picture Decode(const QByteArray &bytes)
{
    imagekit::Picture picture;
    picture.LoadMemory(bytes, core::ImageType::Bmp);
    return picture;
}

void CheckPixels(const imagekit::Picture &picture, const QRgb (&pixels)[2][3])
{
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(picture.View().pixel(x, y), pixels[y][x])
                << "at " << x << "," << y << " got " << std::hex << picture.View().pixel(x, y);
}

std::vector<Expectation> DepthTable(bool topDown)
{
    std::vector<Expectation> table;
    const QRgb(&f)[2][3] = kFixture;
    const QRgb fixturePixels[2][3] = {{f[0][0], f[0][1], f[0][2]}, {f[1][0], f[1][1], f[1][2]}};
    auto add = [&](const char *name, BmpFixture fixture, QImage::Format format, const QRgb(&pixels)[2][3]) {
        fixture.topDown = topDown;
        Expectation e {name, fixture, format, {}};
        std::memcpy(e.pixels, pixels, sizeof pixels);
        table.push_back(e);
    };
    {
        // 1 bit: black / white, top row 1 0 1, bottom row 0 1 1 -> 0b101, 0b011.
        BmpFixture b;
        b.bpp = 1;
        b.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        b.rows = Ordered({0xa0}, {0x60}, topDown);
        const QRgb k = qRgb(0, 0, 0), w = qRgb(255, 255, 255);
        const QRgb pixels[2][3] = {{w, k, w}, {k, w, w}};
        add("1 bit", b, QImage::Format_Indexed8, pixels);
    }
    {
        // 4 bit with a short palette (coloursUsed 6): indices 0 1 2 / 3 4 5.
        BmpFixture b;
        b.bpp = 4;
        b.palette = std::vector<QRgb>(kSixColours.begin(), kSixColours.end());
        b.coloursUsed = 6;
        b.rows = Ordered({0x01, 0x20}, {0x34, 0x50}, topDown);
        add("4 bit", b, QImage::Format_Indexed8, fixturePixels);
    }
    {
        BmpFixture b;
        b.bpp = 8;
        b.palette = std::vector<QRgb>(kSixColours.begin(), kSixColours.end());
        b.coloursUsed = 6;
        b.rows = Ordered({0, 1, 2}, {3, 4, 5}, topDown);
        add("8 bit", b, QImage::Format_Indexed8, fixturePixels);
    }
    {
        // 16 bit 5-5-5: 5-bit 16 widens to 132, 8 to 66, 4 to 33.
        BmpFixture b;
        b.bpp = 16;
        auto px = [](int r, int g, int bl) {
            const uint16_t v = uint16_t((r << 10) | (g << 5) | bl);
            return std::vector<uint8_t> {uint8_t(v), uint8_t(v >> 8)};
        };
        std::vector<uint8_t> top, bottom;
        for (const auto &p : {px(31, 0, 0), px(0, 31, 0), px(0, 0, 31)})
            top.insert(top.end(), p.begin(), p.end());
        for (const auto &p : {px(31, 31, 31), px(0, 0, 0), px(16, 8, 4)})
            bottom.insert(bottom.end(), p.begin(), p.end());
        b.rows = Ordered(top, bottom, topDown);
        const QRgb pixels[2][3] = {{f[0][0], f[0][1], f[0][2]}, {f[1][0], f[1][1], qRgb(132, 66, 33)}};
        add("16 bit 555", b, QImage::Format_RGB888, pixels);
    }
    {
        // 16 bit 5-6-5 bit fields after an info header: 6-bit 32 widens to 130.
        BmpFixture b;
        b.bpp = 16;
        b.compression = 3;
        b.masks = {0xf800, 0x07e0, 0x001f};
        auto px = [](int r, int g, int bl) {
            const uint16_t v = uint16_t((r << 11) | (g << 5) | bl);
            return std::vector<uint8_t> {uint8_t(v), uint8_t(v >> 8)};
        };
        std::vector<uint8_t> top, bottom;
        for (const auto &p : {px(31, 0, 0), px(0, 63, 0), px(0, 0, 31)})
            top.insert(top.end(), p.begin(), p.end());
        for (const auto &p : {px(31, 63, 31), px(0, 0, 0), px(16, 32, 4)})
            bottom.insert(bottom.end(), p.begin(), p.end());
        b.rows = Ordered(top, bottom, topDown);
        const QRgb pixels[2][3] = {{f[0][0], f[0][1], f[0][2]}, {f[1][0], f[1][1], qRgb(132, 130, 33)}};
        add("16 bit 565", b, QImage::Format_RGB888, pixels);
    }
    {
        BmpFixture b;
        b.bpp = 24;
        std::vector<uint8_t> top, bottom;
        for (int x = 0; x < 3; ++x) {
            Bgr(top, f[0][x]);
            Bgr(bottom, f[1][x]);
        }
        b.rows = Ordered(top, bottom, topDown);
        add("24 bit", b, QImage::Format_RGB888, fixturePixels);
    }
    {
        // 32 bit with the fourth byte all zero: no alpha.
        BmpFixture b;
        b.bpp = 32;
        std::vector<uint8_t> top, bottom;
        for (int x = 0; x < 3; ++x) {
            Bgr(top, f[0][x], 0);
            Bgr(bottom, f[1][x], 0);
        }
        b.rows = Ordered(top, bottom, topDown);
        add("32 bit, no alpha", b, QImage::Format_RGB888, fixturePixels);
    }
    {
        // 32 bit with alpha in the fourth byte.
        BmpFixture b;
        b.bpp = 32;
        std::vector<uint8_t> top, bottom;
        for (int x = 0; x < 3; ++x) {
            Bgr(top, f[0][x], 255);
            Bgr(bottom, f[1][x], x * 100);
        }
        b.rows = Ordered(top, bottom, topDown);
        const QRgb pixels[2][3]
            = {{f[0][0], f[0][1], f[0][2]}, {qRgba(255, 255, 255, 0), qRgba(0, 0, 0, 100), qRgba(128, 64, 32, 200)}};
        add("32 bit, alpha", b, QImage::Format_ARGB32, pixels);
    }
    {
        // V5 header with bit fields in R G B A byte order (masks inside the header).
        BmpFixture b;
        b.headerSize = 124;
        b.bpp = 32;
        b.compression = 3;
        b.masks = {0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000};
        std::vector<uint8_t> top, bottom;
        for (int x = 0; x < 3; ++x) {
            for (QRgb c : {f[0][x]})
                top.insert(top.end(), {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)), 255});
            for (QRgb c : {f[1][x]})
                bottom.insert(bottom.end(), {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)), 128});
        }
        b.rows = Ordered(top, bottom, topDown);
        const QRgb pixels[2][3]
            = {{f[0][0], f[0][1], f[0][2]}, {qRgba(255, 255, 255, 128), qRgba(0, 0, 0, 128), qRgba(128, 64, 32, 128)}};
        add("32 bit V5 bit fields", b, QImage::Format_ARGB32, pixels);
    }
    {
        // V4 header, 8 bit.
        BmpFixture b;
        b.headerSize = 108;
        b.bpp = 8;
        b.palette = std::vector<QRgb>(kSixColours.begin(), kSixColours.end());
        b.rows = Ordered({0, 1, 2}, {3, 4, 5}, topDown);
        add("8 bit V4", b, QImage::Format_Indexed8, fixturePixels);
    }
    return table;
}

} // namespace

TEST(BmpCodec, ReadsEveryDepthBottomUpAndTopDown)
{
    for (const bool topDown : {false, true}) {
        for (const Expectation &e : DepthTable(topDown)) {
            SCOPED_TRACE(testing::Message() << e.name << (topDown ? " top-down" : " bottom-up"));
            const imagekit::Picture picture = Decode(e.fixture.Build());
            ASSERT_TRUE(picture.IsValid());
            EXPECT_EQ(picture.Width(), 3);
            EXPECT_EQ(picture.Height(), 2);
            EXPECT_EQ(picture.View().format(), e.format);
            EXPECT_EQ(picture.DpiX(), 96);
            CheckPixels(picture, e.pixels);
        }
    }
}

TEST(BmpCodec, ReadsCoreHeaders)
{
    const QRgb(&f)[2][3] = kFixture;
    BmpFixture b;
    b.headerSize = 12;
    b.bpp = 8;
    b.palette = std::vector<QRgb>(kSixColours.begin(), kSixColours.end());
    b.palette.resize(256, qRgb(1, 2, 3)); // core palettes are always full, 3 bytes an entry
    b.rows = {{3, 4, 5}, {0, 1, 2}};
    imagekit::Picture picture = Decode(b.Build());
    ASSERT_TRUE(picture.IsValid());
    CheckPixels(picture, f);

    BmpFixture c;
    c.headerSize = 12;
    c.bpp = 24;
    std::vector<uint8_t> top, bottom;
    for (int x = 0; x < 3; ++x) {
        Bgr(top, f[0][x]);
        Bgr(bottom, f[1][x]);
    }
    c.rows = {bottom, top};
    picture = Decode(c.Build());
    ASSERT_TRUE(picture.IsValid());
    CheckPixels(picture, f);
}

TEST(BmpCodec, ReadsRunLengthEncodedFiles)
{
    const QRgb(&f)[2][3] = kFixture;
    BmpFixture rle8;
    rle8.bpp = 8;
    rle8.compression = 1;
    rle8.palette = std::vector<QRgb>(kSixColours.begin(), kSixColours.end());
    // Bottom row: absolute run 3 4 5 (padded), end of line; top row: a run of one 0,
    // then absolute 1 2 ... as a delta test, a run of 1 and 2 written as two runs; end.
    rle8.compressed = {0, 3, 3, 4, 5, 0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 1};
    imagekit::Picture picture = Decode(rle8.Build());
    ASSERT_TRUE(picture.IsValid());
    CheckPixels(picture, f);

    BmpFixture rle4 = rle8;
    rle4.bpp = 4;
    rle4.compression = 2;
    // Bottom: absolute 3 pixels 3 4 5 in two bytes (padded to 2); top: run of 2 pixels
    // alternating 0 1, run of 1 pixel 2; end of bitmap.
    rle4.compressed = {0, 3, 0x34, 0x50, 0, 0, 2, 0x01, 1, 0x20, 0, 1};
    picture = Decode(rle4.Build());
    ASSERT_TRUE(picture.IsValid());
    CheckPixels(picture, f);

    // A delta skips pixels, which stay index 0.
    BmpFixture delta = rle8;
    delta.compressed = {0, 2, 1, 1, 2, 2, 0, 1};
    picture = Decode(delta.Build());
    ASSERT_TRUE(picture.IsValid());
    EXPECT_EQ(picture.View().pixel(0, 1), f[0][0]);
    EXPECT_EQ(picture.View().pixel(1, 0), f[0][2]);
    EXPECT_EQ(picture.View().pixel(2, 0), f[0][2]);
}

TEST(BmpCodec, ReadsAndWritesPixelsPerMetre)
{
    const struct
    {
        int32_t pelsPerMetre;
        int dpi;
    } rows[] = {{7874, 200}, {11811, 300}, {2835, 72}, {3780, 96}, {0, 96}, {-5, 96}, {1, 96}, {39370, 1000}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pelsPerMetre);
        BmpFixture b;
        b.bpp = 8;
        b.palette = std::vector<QRgb>(kSixColours.begin(), kSixColours.end());
        b.rows = {{0, 1, 2}, {3, 4, 5}};
        b.pelsPerMetre = row.pelsPerMetre;
        const imagekit::Picture picture = Decode(b.Build());
        EXPECT_EQ(picture.DpiX(), row.dpi);
        EXPECT_EQ(picture.DpiY(), row.dpi);
    }
    for (const auto &[dpi, pelsPerMetre] : {std::pair {200, 7874u}, {300, 11811u}, {72, 2835u}, {96, 3780u}}) {
        SCOPED_TRACE(dpi);
        std::vector<uint8_t> out;
        ASSERT_TRUE(core::EncodeBmp(imagekit::ImageView(MakeFixture(QImage::Format_RGB888).View()).View(), dpi, dpi, out));
        EXPECT_EQ(out[38] | out[39] << 8 | out[40] << 16, int(pelsPerMetre));
    }
}

TEST(BmpCodec, WritesPaddedRowsWithTheRightHeader)
{
    const struct
    {
        QImage::Format format;
        int bpp;
        int paletteEntries;
        int rowBytes;
    } rows[] = {
        {QImage::Format_RGB888, 24, 0, 12},
        {QImage::Format_ARGB32, 24, 0, 12},
        {QImage::Format_Grayscale8, 8, 256, 4},
        {QImage::Format_Indexed8, 8, 6, 4},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.format);
        const imagekit::Picture picture = MakeFixture(row.format);
        std::vector<uint8_t> out;
        ASSERT_TRUE(picture.SaveMemory(out, core::ImageType::Bmp));
        const size_t offset = 54 + 4 * size_t(row.paletteEntries);
        ASSERT_EQ(out.size(), offset + 2 * size_t(row.rowBytes));
        EXPECT_EQ(out[0], 'B');
        EXPECT_EQ(out[1], 'M');
        EXPECT_EQ(out[10] | out[11] << 8, int(offset));
        EXPECT_EQ(out[14], 40);
        EXPECT_EQ(out[28], row.bpp);
        EXPECT_EQ(out[46] | out[47] << 8, row.paletteEntries);
        // Bottom-up: the file's first row is the picture's last.
        if (row.bpp == 24) {
            EXPECT_EQ(out[offset], 255); // blue of white (d)
            EXPECT_EQ(out[offset + 6], 32); // blue of (128, 64, 32)
            EXPECT_EQ(out[offset + 8], 128); // red of (128, 64, 32)
        }
        imagekit::Picture back;
        ASSERT_TRUE(back.LoadMemory(out.data(), out.size(), core::ImageType::Bmp));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(back.View().pixel(x, y) | 0xff000000, FixtureColour(row.format, x, y) | 0xff000000);
    }
    // The grey palette is the 256-step ramp.
    std::vector<uint8_t> out;
    ASSERT_TRUE(MakeFixture(QImage::Format_Grayscale8).SaveMemory(out, core::ImageType::Bmp));
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(out[54 + 4 * i], i);
        EXPECT_EQ(out[54 + 4 * i + 2], i);
    }
}

TEST(BmpCodec, RefusesInconsistentFiles)
{
    BmpFixture good;
    good.bpp = 24;
    good.rows = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
    const QByteArray valid = good.Build();
    ASSERT_TRUE(Decode(valid).IsValid());

    auto with = [&](auto change) {
        QByteArray b = valid;
        change(b);
        return b;
    };
    BmpFixture huge = good;
    huge.width = 20000;
    huge.height = 20000; // 400 megapixels: allowed in size, but the file holds a few bytes
    BmpFixture rleTopDown = good;
    rleTopDown.bpp = 8;
    rleTopDown.compression = 1;
    rleTopDown.topDown = true;
    rleTopDown.palette = {qRgb(1, 2, 3)};
    rleTopDown.compressed = {0, 1};
    BmpFixture rleCut = rleTopDown;
    rleCut.topDown = false;
    rleCut.compressed = {3, 0, 0, 0, 3}; // a run, an end of line, then the data stops
    BmpFixture rleAbsoluteCut = rleCut;
    rleAbsoluteCut.compressed = {0, 200, 1, 2, 3}; // absolute run longer than the data

    const struct
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"empty", QByteArray()},
        {"only the signature", QByteArray("BM")},
        {"file header only", valid.left(14)},
        {"header cut", valid.left(30)},
        {"pixels cut", valid.left(valid.size() - 1)},
        {"huge width", with([](QByteArray &b) { Put32(b, 18, 1000000); })},
        {"width times height too big", with([](QByteArray &b) {
             Put32(b, 18, 30000);
             Put32(b, 22, 30000);
         })},
        {"claims 400 megapixels", huge.Build()},
        {"zero width", with([](QByteArray &b) { Put32(b, 18, 0); })},
        {"negative width", with([](QByteArray &b) { Put32(b, 18, uint32_t(-3)); })},
        {"zero height", with([](QByteArray &b) { Put32(b, 22, 0); })},
        {"most negative height", with([](QByteArray &b) { Put32(b, 22, 0x80000000u); })},
        {"pixel offset past the end", with([](QByteArray &b) { Put32(b, 10, 100000); })},
        {"pixel offset inside the header", with([](QByteArray &b) { Put32(b, 10, 20); })},
        {"pixel offset leaves too few bytes", with([](QByteArray &b) { Put32(b, 10, 60); })},
        {"header size past the end", with([](QByteArray &b) { Put32(b, 14, 5000); })},
        {"unknown header size", with([](QByteArray &b) { Put32(b, 14, 20); })},
        {"bit count 7", with([](QByteArray &b) { Put16(b, 28, 7); })},
        {"bit count 0", with([](QByteArray &b) { Put16(b, 28, 0); })},
        {"embedded JPEG", with([](QByteArray &b) { Put32(b, 30, 4); })},
        {"unknown compression", with([](QByteArray &b) { Put32(b, 30, 99); })},
        {"RLE8 on 24 bits", with([](QByteArray &b) { Put32(b, 30, 1); })},
        {"bit fields on 24 bits", with([](QByteArray &b) { Put32(b, 30, 3); })},
        {"bit fields masks cut off", with([](QByteArray &b) {
             Put32(b, 30, 3);
             Put16(b, 28, 32);
             b.truncate(60);
         })},
        {"top-down RLE", rleTopDown.Build()},
        {"RLE without end", rleCut.Build()},
        {"RLE absolute run past the data", rleAbsoluteCut.Build()},
        {"not BM", with([](QByteArray &b) { b[1] = 'A'; })},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        core::PixelBuffer out;
        EXPECT_FALSE(core::DecodeBmp(
            reinterpret_cast<const uint8_t *>(row.bytes.constData()), size_t(row.bytes.size()), out));
        EXPECT_TRUE(out.IsNull());
    }
}

TEST(BmpCodec, ToleratesPaletteFieldsOutOfRange)
{
    // A colour count larger than the depth allows, or a palette shorter than the indices
    // used: the picture loads, and indices without a colour are black.
    BmpFixture b;
    b.bpp = 8;
    b.palette = {qRgb(10, 20, 30), qRgb(40, 50, 60)};
    b.coloursUsed = 0xffffffffu;
    b.rows = {{0, 1, 7}, {1, 0, 200}};
    const imagekit::Picture picture = Decode(b.Build());
    ASSERT_TRUE(picture.IsValid());
    EXPECT_EQ(picture.View().pixel(0, 1), qRgb(10, 20, 30));
    EXPECT_EQ(picture.View().pixel(1, 1), qRgb(40, 50, 60));
    EXPECT_EQ(picture.View().pixel(2, 1), qRgb(0, 0, 0));
    EXPECT_EQ(picture.View().pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_GE(picture.View().colorCount(), 201);
    // And it saves with a palette that covers every index.
    std::vector<uint8_t> out;
    ASSERT_TRUE(picture.SaveMemory(out, core::ImageType::Bmp));
    imagekit::Picture back;
    ASSERT_TRUE(back.LoadMemory(out.data(), out.size()));
    EXPECT_TRUE(SamePixels(back.View(), picture.View()));
}
