#include "ImageTestUtil.h"
#include "common/TestSupport.h"
#include "core/TiffCodec.h"
#include "core/TiffModuleAbi.h"
#include "imagekit/CoreImage.h"
#include "imagekit/Picture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

#include <functional>

using namespace imagetest;

namespace {

// One page written straight with libtiff: tags first, then the strips or tiles.
struct Page
{
    int width = 3;
    int height = 2;
    uint16_t bitsPerSample = 8;
    uint16_t samplesPerPixel = 3;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    std::vector<uint16_t> extraSamples;
    std::vector<uint16_t> colourMap; // red, green, blue arrays, 2^bits entries each
    bool tiled = false;
    std::optional<float> resolution;
    std::optional<uint16_t> unit;
    std::vector<std::vector<uint8_t>> rows; // packed, as they go in the file
};

QByteArray WriteWithLibtiff(const std::vector<Page> &pages, const char *mode = "w")
{
    const QString path = testsupport::MakeTempFolder() + QStringLiteral("/fixture.tif");
    TIFF *tif = TIFFOpen(path.toLocal8Bit().constData(), mode);
    EXPECT_NE(tif, nullptr);
    for (const Page &p : pages) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(p.width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(p.height));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bitsPerSample);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samplesPerPixel);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.photometric);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, p.orientation);
        if (!p.extraSamples.empty())
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(p.extraSamples.size()), p.extraSamples.data());
        if (!p.colourMap.empty()) {
            const size_t n = p.colourMap.size() / 3;
            TIFFSetField(tif, TIFFTAG_COLORMAP, p.colourMap.data(), p.colourMap.data() + n, p.colourMap.data() + 2 * n);
        }
        if (p.resolution) {
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, *p.resolution);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, *p.resolution);
        }
        if (p.unit)
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, *p.unit);
        if (p.tiled) {
            // One 16 x 16 tile holds the whole little page.
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16u);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, 16u);
            const size_t rowBytes = p.rows.empty() ? 0 : p.rows[0].size();
            std::vector<uint8_t> tile(size_t(TIFFTileSize(tif)), 0);
            const size_t tileRowBytes = tile.size() / 16;
            for (size_t y = 0; y < p.rows.size(); ++y)
                std::copy(p.rows[y].begin(), p.rows[y].end(), tile.begin() + std::ptrdiff_t(y * tileRowBytes));
            EXPECT_GE(tileRowBytes, rowBytes);
            EXPECT_GE(TIFFWriteTile(tif, tile.data(), 0, 0, 0, 0), 0);
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(p.height));
            for (size_t y = 0; y < p.rows.size(); ++y) {
                std::vector<uint8_t> row = p.rows[y];
                EXPECT_GE(TIFFWriteScanline(tif, row.data(), uint32_t(y), 0), 0);
            }
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return testsupport::ReadFile(path);
}

std::vector<uint8_t> FixtureRow(int y, bool alpha = false)
{
    std::vector<uint8_t> row;
    for (int x = 0; x < 3; ++x) {
        row.insert(row.end(),
            {uint8_t(qRed(kFixture[y][x])), uint8_t(qGreen(kFixture[y][x])), uint8_t(qBlue(kFixture[y][x]))});
        if (alpha)
            row.push_back(uint8_t(x == 0 ? 255 : (x == 1 ? 0 : 128)));
    }
    return row;
}

uint16_t CompressionOf(const std::vector<uint8_t> &bytes)
{
    const QString path = testsupport::MakeTempFolder() + QStringLiteral("/probe.tif");
    testsupport::WriteFile(path, QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    TIFF *tif = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!tif)
        return 0;
    uint16_t compression = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tif);
    return compression;
}

} // namespace

TEST(TiffCodec, WritesEachCompressionLosslessly)
{
    const struct
    {
        core::TiffCompression compression;
        uint16_t tag;
    } rows[] = {
        {core::TiffCompression::None, COMPRESSION_NONE},
        {core::TiffCompression::Lzw, COMPRESSION_LZW},
        {core::TiffCompression::Deflate, COMPRESSION_ADOBE_DEFLATE},
    };
    for (const auto &row : rows) {
        for (const bool grey : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.tag << (grey ? " grey" : " colour"));
            const imagekit::Picture photo = MakePhoto(50, 40, grey);
            std::vector<uint8_t> out;
            ASSERT_TRUE(core::EncodeTiff(imagekit::ImageView(photo.View()).View(), 300, 200, out, row.compression));
            EXPECT_EQ(CompressionOf(out), row.tag);
            imagekit::Picture back;
            ASSERT_TRUE(back.LoadMemory(out.data(), out.size(), core::ImageType::Tiff));
            EXPECT_TRUE(SamePixels(back.View(), photo.View()));
            EXPECT_EQ(back.View().format(), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
            EXPECT_EQ(back.DpiX(), 300);
            EXPECT_EQ(back.DpiY(), 200);
        }
    }
}

TEST(TiffCodec, ReadsPagesLibtiffCanWrite)
{
    const QRgb(&f)[2][3] = kFixture;
    const QRgb fixture[2][3] = {{f[0][0], f[0][1], f[0][2]}, {f[1][0], f[1][1], f[1][2]}};
    struct Row
    {
        const char *name;
        Page page;
        QImage::Format format;
        QRgb pixels[2][3];
    };
    std::vector<Row> rows;
    auto add = [&](const char *name, Page page, QImage::Format format, const QRgb(&pixels)[2][3]) {
        Row r {name, page, format, {}};
        std::memcpy(r.pixels, pixels, sizeof pixels);
        rows.push_back(r);
    };
    {
        Page p;
        p.rows = {FixtureRow(0), FixtureRow(1)};
        add("RGB", p, QImage::Format_RGB888, fixture);
        p.compression = COMPRESSION_LZW;
        add("RGB LZW", p, QImage::Format_RGB888, fixture);
        p.compression = COMPRESSION_PACKBITS;
        add("RGB PackBits", p, QImage::Format_RGB888, fixture);
        p.tiled = true;
        add("RGB tiled", p, QImage::Format_RGB888, fixture);
    }
    {
        Page p;
        p.orientation = ORIENTATION_BOTLEFT; // rows stored bottom first
        p.rows = {FixtureRow(1), FixtureRow(0)};
        add("bottom-left orientation", p, QImage::Format_RGB888, fixture);
    }
    {
        // 1 bit, white is zero: 1 0 1 / 0 1 1 is black white black / white black black.
        Page p;
        p.bitsPerSample = 1;
        p.samplesPerPixel = 1;
        p.photometric = PHOTOMETRIC_MINISWHITE;
        p.rows = {{0xa0}, {0x60}};
        const QRgb k = qRgb(0, 0, 0), w = qRgb(255, 255, 255);
        const QRgb pixels[2][3] = {{k, w, k}, {w, k, k}};
        add("1 bit min-is-white", p, QImage::Format_Grayscale8, pixels);
    }
    {
        Page p;
        p.bitsPerSample = 16;
        p.samplesPerPixel = 1;
        p.photometric = PHOTOMETRIC_MINISBLACK;
        auto sample = [](uint16_t v) { return std::vector<uint8_t> {uint8_t(v), uint8_t(v >> 8)}; }; // native order
        std::vector<uint8_t> top, bottom;
        for (uint16_t v : {uint16_t(0), uint16_t(0xffff), uint16_t(0x8000)}) {
            const auto s = sample(v);
            top.insert(top.end(), s.begin(), s.end());
            bottom.insert(bottom.end(), s.begin(), s.end());
        }
        p.rows = {top, bottom};
        const QRgb g[2][3] = {{qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(128, 128, 128)},
            {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(128, 128, 128)}};
        add("16 bit grey", p, QImage::Format_Grayscale8, g);
    }
    {
        Page p;
        p.samplesPerPixel = 1;
        p.photometric = PHOTOMETRIC_PALETTE;
        p.colourMap.assign(3 * 256, 0);
        for (int i = 0; i < 6; ++i) {
            const QRgb c = kFixture[i / 3][i % 3];
            p.colourMap[size_t(i)] = uint16_t(qRed(c) * 257);
            p.colourMap[size_t(256 + i)] = uint16_t(qGreen(c) * 257);
            p.colourMap[size_t(512 + i)] = uint16_t(qBlue(c) * 257);
        }
        p.rows = {{0, 1, 2}, {3, 4, 5}};
        add("palette", p, QImage::Format_RGB888, fixture);
    }
    {
        Page p;
        p.samplesPerPixel = 4;
        p.extraSamples = {EXTRASAMPLE_UNASSALPHA};
        p.rows = {FixtureRow(0, true), FixtureRow(1, true)};
        const QRgb pixels[2][3] = {
            {f[0][0], qRgba(0, 0, 0, 0), qRgba(0, 0, 255, 128)}, {f[1][0], qRgba(0, 0, 0, 0), qRgba(128, 64, 32, 128)}};
        add("RGBA", p, QImage::Format_ARGB32, pixels);
    }
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        imagekit::Picture picture;
        ASSERT_TRUE(picture.LoadMemory(WriteWithLibtiff({row.page})));
        EXPECT_EQ(picture.View().format(), row.format);
        ASSERT_EQ(picture.Width(), 3);
        ASSERT_EQ(picture.Height(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const QRgb got = picture.View().pixel(x, y);
                const QRgb want = row.pixels[y][x];
                EXPECT_NEAR(qRed(got), qRed(want), 1) << x << "," << y;
                EXPECT_NEAR(qGreen(got), qGreen(want), 1) << x << "," << y;
                EXPECT_NEAR(qBlue(got), qBlue(want), 1) << x << "," << y;
                EXPECT_EQ(qAlpha(got), qAlpha(want)) << x << "," << y;
            }
    }
}

TEST(TiffCodec, ReadsOnlyTheFirstPageInEitherByteOrder)
{
    Page first;
    first.rows = {FixtureRow(0), FixtureRow(1)};
    first.resolution = 150.0f;
    first.unit = RESUNIT_INCH;
    Page second;
    second.width = 1;
    second.height = 1;
    second.rows = {{9, 9, 9}};
    for (const char *mode : {"wl", "wb"}) {
        SCOPED_TRACE(mode);
        imagekit::Picture picture;
        ASSERT_TRUE(picture.LoadMemory(WriteWithLibtiff({first, second}, mode)));
        EXPECT_EQ(picture.Width(), 3);
        EXPECT_EQ(picture.DpiX(), 150);
        EXPECT_TRUE(SamePixels(picture.View(), MakeFixture(QImage::Format_RGB888).View()));
    }
}

TEST(TiffCodec, ReadsResolutionInEitherUnit)
{
    const struct
    {
        const char *name;
        std::optional<float> resolution;
        std::optional<uint16_t> unit;
        int dpi;
    } rows[] = {
        {"inch", 300.0f, RESUNIT_INCH, 300},
        {"inch by default", 72.0f, std::nullopt, 72},
        {"centimetre", 118.11f, RESUNIT_CENTIMETER, 300},
        {"no unit", 300.0f, RESUNIT_NONE, 96},
        {"no resolution", std::nullopt, RESUNIT_INCH, 96},
        {"absurd", 1e30f, RESUNIT_INCH, 96},
        {"negative", -20.0f, RESUNIT_INCH, 96},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Page page;
        page.rows = {FixtureRow(0), FixtureRow(1)};
        page.resolution = row.resolution;
        page.unit = row.unit;
        imagekit::Picture picture;
        ASSERT_TRUE(picture.LoadMemory(WriteWithLibtiff({page}), core::ImageType::Tiff));
        EXPECT_EQ(picture.DpiX(), row.dpi);
        EXPECT_EQ(picture.DpiY(), row.dpi);
    }
}

namespace {

// A 40 x 30 RGB page, each row one grey level darker than the next.
Page StripedPage()
{
    Page page;
    page.width = 40;
    page.height = 30;
    for (int y = 0; y < 30; ++y)
        page.rows.push_back(std::vector<uint8_t>(120, uint8_t(y)));
    return page;
}

} // namespace

TEST(TiffCodec, RefusesDamagedFiles)
{
    const QByteArray valid = WriteWithLibtiff({StripedPage()});
    ASSERT_TRUE(imagekit::Picture().LoadMemory(valid));
    // libtiff puts the pixels first and the directory after them: cutting the file cuts
    // the directory off, and a directory pointing past the end loses the pixels.
    const uint32_t directory = uint32_t(uchar(valid[4])) | uint32_t(uchar(valid[5])) << 8
        | uint32_t(uchar(valid[6])) << 16 | uint32_t(uchar(valid[7])) << 24;
    ASSERT_GT(directory, 3600u);
    QByteArray pixelsCut = valid.mid(directory);
    QByteArray header = valid.left(8);
    header[4] = 8; // directory right after the header, pixel offsets now past the end
    header[5] = header[6] = header[7] = 0;
    pixelsCut = header + pixelsCut;
    const struct
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"header only", valid.left(8)},
        {"directory cut off", valid.left(directory + 10)},
        {"pixels missing", pixelsCut},
        {"bad magic", QByteArray("II\x2b\x00", 4) + valid.mid(4)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        core::PixelBuffer out;
        EXPECT_FALSE(core::DecodeTiff(
            reinterpret_cast<const uint8_t *>(row.bytes.constData()), size_t(row.bytes.size()), out));
    }
    // Oversized: a page claiming 40000 pixels across.
    Page wide;
    wide.width = 40000;
    wide.height = 1;
    wide.rows = {std::vector<uint8_t>(120000, 0)};
    imagekit::Picture picture;
    EXPECT_FALSE(picture.LoadMemory(WriteWithLibtiff({wide})));
}

// The codec runs in a module with its own copy of the decode limits and the codec log:
// the caller's must hold there.
TEST(TiffCodec, ModuleTakesTheCallersLimitsAndLog)
{
    const QByteArray valid = WriteWithLibtiff({StripedPage()});
    const auto *bytes = reinterpret_cast<const uint8_t *>(valid.constData());
    core::PixelBuffer out;
    ASSERT_TRUE(core::DecodeTiff(bytes, size_t(valid.size()), out));

    const core::DecodeLimits before = core::CurrentDecodeLimits();
    core::DecodeLimits narrow = before;
    narrow.maxSide = 39;
    core::SetDecodeLimits(narrow);
    EXPECT_FALSE(core::DecodeTiff(bytes, size_t(valid.size()), out));
    core::SetDecodeLimits(before);

    static std::vector<std::string> messages;
    messages.clear();
    core::SetCodecLog([](const char *message) { messages.emplace_back(message); });
    EXPECT_FALSE(core::DecodeTiff(bytes, size_t(8), out));
    core::SetCodecLog(nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().rfind("TIFF", 0), 0u) << messages.front();
}

TEST(TiffCodec, ModuleMissingOrOfAnotherBuildIsRefused)
{
    const std::string programFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    const core::TiffModule good = core::LoadTiffModule(programFolder);
    EXPECT_TRUE(good.decode && good.encode) << good.error;

    const core::TiffModule missing = core::LoadTiffModule("/nonexistent-folder/");
    EXPECT_FALSE(missing.decode || missing.encode);
    EXPECT_NE(missing.error.find("libTervioTiff.so"), std::string::npos) << missing.error;

    // Another library under the module's name.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QFile::copy(QString::fromStdString(programFolder) + QStringLiteral("libRdCardNoEntry.so"),
        folder.filePath(QStringLiteral("libTervioTiff.so"))));
    const core::TiffModule other = core::LoadTiffModule(folder.path().toStdString() + "/");
    EXPECT_FALSE(other.decode || other.encode);
    EXPECT_NE(other.error.find("another build"), std::string::npos) << other.error;
}
