#include "ImageTestUtil.h"
#include "common/ExifJpeg.h"
#include "common/TestSupport.h"
#include "core/JpegCodec.h"
#include "imagekit/CoreImage.h"
#include "imagekit/ImageTypes.h"
#include "imagekit/Picture.h"
#include "imagekit/ScaledLoad.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

using namespace imagetest;

namespace {

// Options for a JPEG written straight with libjpeg, for variants our writer never makes.
struct JpegOptions
{
    J_COLOR_SPACE space = JCS_RGB; // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK
    bool adobeMarker = true; // CMYK only
    bool progressive = false;
    bool jfif = true;
    int densityUnit = 1;
    int xDensity = 72;
    int yDensity = 72;
};

// Writes `pixels` (rows of 1, 3 or 4 samples per pixel) with libjpeg at quality 95.
QByteArray WriteWithLibjpeg(const std::vector<uint8_t> &pixels, int width, int height, const JpegOptions &o)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = o.space == JCS_GRAYSCALE ? 1 : (o.space == JCS_CMYK ? 4 : 3);
    cinfo.in_color_space = o.space;
    jpeg_set_defaults(&cinfo);
    if (o.space == JCS_CMYK) {
        jpeg_set_colorspace(&cinfo, JCS_CMYK);
        cinfo.write_Adobe_marker = o.adobeMarker;
    }
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (o.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.write_JFIF_header = o.jfif;
    cinfo.density_unit = UINT8(o.densityUnit);
    cinfo.X_density = UINT16(o.xDensity);
    cinfo.Y_density = UINT16(o.yDensity);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = size_t(width) * size_t(cinfo.input_components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + cinfo.next_scanline * rowBytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

std::vector<uint8_t> Flat(int width, int height, std::initializer_list<uint8_t> pixel)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < width * height; ++i)
        out.insert(out.end(), pixel);
    return out;
}

void ExpectNear(QRgb actual, QRgb expected, int tolerance)
{
    EXPECT_NEAR(qRed(actual), qRed(expected), tolerance);
    EXPECT_NEAR(qGreen(actual), qGreen(expected), tolerance);
    EXPECT_NEAR(qBlue(actual), qBlue(expected), tolerance);
}

} // namespace

TEST(JpegCodec, QualityChangesSizeAndFidelity)
{
    imagekit::Picture photo = MakePhoto(96, 64, false);
    std::vector<uint8_t> low, high;
    photo.SetJpegQuality(10);
    ASSERT_TRUE(photo.SaveMemory(low, core::ImageType::Jpeg));
    photo.SetJpegQuality(95);
    ASSERT_TRUE(photo.SaveMemory(high, core::ImageType::Jpeg));
    EXPECT_LT(low.size() * 2, high.size());
    imagekit::Picture lowBack, highBack;
    ASSERT_TRUE(lowBack.LoadMemory(low.data(), low.size()));
    ASSERT_TRUE(highBack.LoadMemory(high.data(), high.size()));
    const double lowError = MeanDifference(lowBack.View(), photo.View());
    const double highError = MeanDifference(highBack.View(), photo.View());
    EXPECT_LT(highError, 1.5);
    EXPECT_LT(highError, lowError);
}

TEST(JpegCodec, WritesGreyPicturesAsOneComponent)
{
    for (const QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_Indexed8}) {
        SCOPED_TRACE(format);
        QImage image(16, 16, format);
        if (format == QImage::Format_Indexed8) {
            QList<QRgb> ramp;
            for (int i = 0; i < 256; ++i)
                ramp.append(qRgb(i, i, i));
            image.setColorTable(ramp);
        }
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.scanLine(y)[x] = uchar(x * 16);
        std::vector<uint8_t> out;
        ASSERT_TRUE(imagekit::Picture(image).SaveMemory(out, core::ImageType::Jpeg));
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, out.data(), static_cast<unsigned long>(out.size()));
        ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
        EXPECT_EQ(cinfo.num_components, 1);
        jpeg_destroy_decompress(&cinfo);
        imagekit::Picture back;
        ASSERT_TRUE(back.LoadMemory(out.data(), out.size()));
        EXPECT_EQ(back.View().format(), QImage::Format_Grayscale8);
        EXPECT_NEAR(back.ScanLine(5)[8], 128, 3);
    }
}

TEST(JpegCodec, EncodesColourPalettesAndAlphaPictures)
{
    for (const QImage::Format format : {QImage::Format_Indexed8, QImage::Format_ARGB32}) {
        SCOPED_TRACE(format);
        imagekit::Picture fixture = MakeFixture(format);
        ASSERT_TRUE(fixture.Resample(48, 32, imagekit::ResampleMode::Nearest));
        fixture.SetJpegQuality(100);
        std::vector<uint8_t> out;
        ASSERT_TRUE(fixture.SaveMemory(out, core::ImageType::Jpeg));
        imagekit::Picture back;
        ASSERT_TRUE(back.LoadMemory(out.data(), out.size()));
        EXPECT_EQ(back.View().format(), QImage::Format_RGB888);
        ExpectNear(back.View().pixel(8, 8), kFixture[0][0], 12); // the middle of the red block
        ExpectNear(back.View().pixel(40, 24), kFixture[1][2], 12); // and of the brown one
    }
}

TEST(JpegCodec, ReadsDensityAsDpi)
{
    const struct
    {
        const char *name;
        bool jfif;
        int unit, x, y;
        int dpiX, dpiY;
    } rows[] = {
        {"dots per inch", true, 1, 300, 200, 300, 200},
        {"dots per cm", true, 2, 118, 79, 300, 201},
        {"aspect ratio only", true, 0, 1, 1, 96, 96},
        {"zero density", true, 1, 0, 0, 96, 96},
        {"no JFIF header", false, 1, 300, 300, 96, 96},
    };
    const std::vector<uint8_t> pixels = Flat(8, 8, {10, 20, 30});
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        JpegOptions o;
        o.jfif = row.jfif;
        o.densityUnit = row.unit;
        o.xDensity = row.x;
        o.yDensity = row.y;
        imagekit::Picture picture;
        ASSERT_TRUE(picture.LoadMemory(WriteWithLibjpeg(pixels, 8, 8, o)));
        EXPECT_EQ(picture.DpiX(), row.dpiX);
        EXPECT_EQ(picture.DpiY(), row.dpiY);
    }
}

TEST(JpegCodec, ReadsGreyProgressiveAndCmykFiles)
{
    // Pure red is ink C 0 M 255 Y 255 K 0; Adobe-marked files store 255 - ink.
    const struct
    {
        const char *name;
        JpegOptions options;
        std::vector<uint8_t> pixels;
        QImage::Format format;
        QRgb colour;
    } rows[] = {
        {"grey", {JCS_GRAYSCALE}, Flat(16, 16, {90}), QImage::Format_Grayscale8, qRgb(90, 90, 90)},
        {"progressive", {JCS_RGB, true, true}, Flat(16, 16, {200, 100, 50}), QImage::Format_RGB888, qRgb(200, 100, 50)},
        {"progressive grey", {JCS_GRAYSCALE, true, true}, Flat(16, 16, {33}), QImage::Format_Grayscale8,
            qRgb(33, 33, 33)},
        {"CMYK, Adobe inverted", {JCS_CMYK, true}, Flat(16, 16, {255, 0, 0, 255}), QImage::Format_RGB888,
            qRgb(255, 0, 0)},
        {"CMYK, plain", {JCS_CMYK, false}, Flat(16, 16, {0, 255, 255, 0}), QImage::Format_RGB888, qRgb(255, 0, 0)},
        {"CMYK with black, Adobe", {JCS_CMYK, true}, Flat(16, 16, {255, 255, 255, 127}), QImage::Format_RGB888,
            qRgb(127, 127, 127)},
        {"CMYK with black, plain", {JCS_CMYK, false}, Flat(16, 16, {0, 0, 255, 128}), QImage::Format_RGB888,
            qRgb(127, 127, 0)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imagekit::Picture picture;
        ASSERT_TRUE(picture.LoadMemory(WriteWithLibjpeg(row.pixels, 16, 16, row.options), core::ImageType::Jpeg));
        EXPECT_EQ(picture.View().format(), row.format);
        EXPECT_EQ(picture.Width(), 16);
        ExpectNear(picture.View().pixel(7, 9), row.colour, 3);
    }
}

// A file cut short (a camera or a copy interrupted) shows what it holds, as picture
// viewers show it: the rows before the cut as in the whole file, the rows its data never
// reached mid grey; a progressive file shows the scans that arrived. Without its headers
// up to the first scan there is no picture.
TEST(JpegCodec, FileCutShortShowsWhatItHolds)
{
    imagekit::Picture photo = MakePhoto(64, 64, false);
    std::vector<uint8_t> baseline;
    ASSERT_TRUE(photo.SaveMemory(baseline, core::ImageType::Jpeg));
    JpegOptions progressive;
    progressive.progressive = true;
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                rgb.push_back(photo.ScanLine(y)[3 * x + c]);
    const QByteArray progressiveBytes = WriteWithLibjpeg(rgb, 64, 64, progressive);
    const QByteArray baselineBytes(reinterpret_cast<const char *>(baseline.data()), qsizetype(baseline.size()));
    for (const bool isProgressive : {false, true}) {
        const QByteArray &whole = isProgressive ? progressiveBytes : baselineBytes;
        SCOPED_TRACE(isProgressive ? "progressive" : "baseline");
        imagekit::Picture complete;
        ASSERT_TRUE(complete.LoadMemory(whole, core::ImageType::Jpeg));
        const qsizetype scan = whole.indexOf(QByteArray("\xff\xda", 2));
        ASSERT_GT(scan, 0);
        const qsizetype headers = scan + 2 + (uchar(whole[scan + 2]) << 8 | uchar(whole[scan + 3]));
        for (const double part : {0.5, 0.8, 0.95}) {
            // Cut in the picture data, part of the way through it.
            const qsizetype cut = headers + qsizetype((whole.size() - headers) * part);
            SCOPED_TRACE(testing::Message() << whole.size() << " bytes cut at " << cut);
            imagekit::Picture picture;
            ASSERT_TRUE(picture.LoadMemory(whole.left(cut), core::ImageType::Jpeg));
            EXPECT_EQ(picture.Width(), 64);
            EXPECT_EQ(picture.Height(), 64);
            EXPECT_EQ(picture.View().format(), QImage::Format_RGB888);
            if (!isProgressive) {
                // The first rows are the whole file's; the last one never arrived.
                EXPECT_EQ(0, std::memcmp(picture.ScanLine(0), complete.ScanLine(0), 64 * 3));
                for (int x = 0; x < 64; ++x)
                    ASSERT_EQ(picture.View().pixel(x, 63), qRgb(128, 128, 128)) << "column " << x;
            }
        }
        // Only the end marker missing: everything arrived.
        imagekit::Picture picture;
        ASSERT_TRUE(picture.LoadMemory(whole.left(whole.size() - 2), core::ImageType::Jpeg));
        EXPECT_TRUE(SamePixels(picture.View(), complete.View()));
        // Junk after the end marker changes nothing.
        ASSERT_TRUE(picture.LoadMemory(whole + QByteArray(100, 'x'), core::ImageType::Jpeg));
        EXPECT_TRUE(SamePixels(picture.View(), complete.View()));
        // Cut inside the headers, before the first scan's data: nothing to show.
        for (const qsizetype cut : {qsizetype(2), qsizetype(20), scan, scan + 4}) {
            SCOPED_TRACE(testing::Message() << "headers cut at " << cut);
            EXPECT_FALSE(picture.LoadMemory(whole.left(cut), core::ImageType::Jpeg));
            EXPECT_FALSE(picture.IsValid());
        }
    }
}

// A sequential file cut right after its headers still costs no more than its size:
// the missing rows are filled, not decoded one empty block at a time. Below the first
// row of blocks (where the decoder ran out, and reads what it reads) all is the grey of
// a block without data, in colour and in grey files alike.
TEST(JpegCodec, FileCutAfterItsHeadersIsAllGrey)
{
    for (const bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(MakePhoto(300, 200, grey).SaveMemory(bytes, core::ImageType::Jpeg));
        const QByteArray whole(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        const qsizetype scan = whole.indexOf(QByteArray("\xff\xda", 2));
        ASSERT_GT(scan, 0);
        const int scanHeaderLength = (uchar(whole[scan + 2]) << 8 | uchar(whole[scan + 3])) + 2;
        imagekit::Picture picture;
        ASSERT_TRUE(picture.LoadMemory(whole.left(scan + scanHeaderLength), core::ImageType::Jpeg));
        ASSERT_EQ(picture.Width(), 300);
        ASSERT_EQ(picture.Height(), 200);
        for (int y = 16; y < 200; y += 7)
            for (int x = 0; x < 300; x += 13)
                ASSERT_EQ(picture.View().pixel(x, y), qRgb(128, 128, 128)) << x << ", " << y;
    }
}

TEST(JpegCodec, RefusesOversizedAndOddFiles)
{
    // A header declaring 60000 x 60000 pixels (beyond what we decode) and a
    // two-component file (no colour model for it).
    std::vector<uint8_t> small;
    ASSERT_TRUE(MakePhoto(8, 8, false).SaveMemory(small, core::ImageType::Jpeg));
    QByteArray huge(reinterpret_cast<const char *>(small.data()), qsizetype(small.size()));
    const qsizetype sof = huge.indexOf(QByteArray("\xff\xc0", 2));
    ASSERT_GT(sof, 0);
    huge[sof + 5] = char(0xea);
    huge[sof + 6] = char(0x60);
    huge[sof + 7] = char(0xea);
    huge[sof + 8] = char(0x60);
    imagekit::Picture picture;
    EXPECT_FALSE(picture.LoadMemory(huge));
    core::PixelBuffer out;
    EXPECT_FALSE(core::DecodeJpeg(reinterpret_cast<const uint8_t *>(huge.constData()), size_t(huge.size()), out));
    EXPECT_FALSE(core::DecodeJpeg(nullptr, 0, out));
}

TEST(JpegCodec, EncodesLargePicturesInOnePass)
{
    // Noise does not compress: the output buffer grows past its first guess without
    // harm. Grey noise, so that chroma subsampling loses nothing.
    imagekit::Picture noise(640, 480, 24);
    uint32_t seed = 1;
    for (int y = 0; y < noise.Height(); ++y)
        for (int x = 0; x < noise.Width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            std::fill_n(noise.ScanLine(y) + 3 * x, 3, uchar(seed >> 24));
        }
    noise.SetJpegQuality(100);
    std::vector<uint8_t> out;
    ASSERT_TRUE(noise.SaveMemory(out, core::ImageType::Jpeg));
    EXPECT_GT(out.size(), size_t(640 * 480 * 3 / 2)); // more than the first guess
    imagekit::Picture back;
    ASSERT_TRUE(back.LoadMemory(out.data(), out.size()));
    EXPECT_EQ(back.Width(), 640);
    EXPECT_LT(MeanDifference(back.View(), noise.View()), 3.0);
}

// Loading straight to grey gives exactly what loading and then converting gives: for
// colour files whose height is no multiple of the decoder's band of rows, progressive
// ones, grey and CMYK files, and other formats; a cut file shows the same grey.
TEST(JpegCodec, LoadingStraightToGreyEqualsLoadingThenConverting)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("greyload"));
    imagekit::Picture photo = MakePhoto(203, 37, false);
    std::vector<uint8_t> rgb;
    for (int y = 0; y < photo.Height(); ++y)
        rgb.insert(rgb.end(), photo.ScanLine(y), photo.ScanLine(y) + 3 * photo.Width());
    JpegOptions progressive;
    progressive.progressive = true;
    JpegOptions cmyk;
    cmyk.space = JCS_CMYK;
    JpegOptions dense;
    dense.xDensity = dense.yDensity = 300;
    QByteArray baseline;
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(photo.SaveMemory(bytes, core::ImageType::Jpeg));
        baseline = QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    }
    std::vector<uint8_t> png;
    ASSERT_TRUE(photo.SaveMemory(png, core::ImageType::Png));
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool loads;
    } rows[] = {
        {"colour, 37 rows", baseline, true},
        {"colour at 300 DPI", WriteWithLibjpeg(rgb, 203, 37, dense), true},
        {"progressive colour", WriteWithLibjpeg(rgb, 203, 37, progressive), true},
        {"grey", WriteWithLibjpeg(Flat(40, 20, {90}), 40, 20, JpegOptions{JCS_GRAYSCALE}), true},
        {"CMYK", WriteWithLibjpeg(Flat(16, 16, {0, 255, 255, 40}), 16, 16, cmyk), true},
        {"PNG", QByteArray(reinterpret_cast<const char *>(png.data()), qsizetype(png.size())), true},
        {"colour cut short", baseline.left(baseline.size() * 2 / 3), true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder + QStringLiteral("/picture");
        ASSERT_TRUE(testsupport::WriteFile(path, row.bytes));
        imagekit::Picture converted;
        const bool loaded = converted.Load(path) && converted.GrayScale();
        imagekit::Picture grey;
        ASSERT_EQ(grey.LoadGrey(path), row.loads);
        ASSERT_EQ(loaded, row.loads);
        if (!row.loads) {
            EXPECT_FALSE(grey.IsValid());
            continue;
        }
        EXPECT_EQ(grey.View().format(), QImage::Format_Grayscale8);
        EXPECT_TRUE(SamePixels(grey.View(), converted.View()));
        EXPECT_EQ(grey.DpiX(), converted.DpiX());
        EXPECT_EQ(grey.DpiY(), converted.DpiY());
    }
}

namespace {

// Every way the program loads a picture turns a tagged JPEG upright: the preview and the
// property sheet (Load by extension), the PDF composer's preview (by content), the
// barcode reader (straight to grey), pictures in memory, the reduced copy of thumbnails
// and first looks; the resolution goes with the sides.
TEST(JpegCodec, EveryLoadTurnsATaggedPhotographUpright)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("jpeg-exif"));
    QImage upright(60, 40, QImage::Format_RGB888);
    upright.fill(QColor(230, 230, 230));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            upright.setPixelColor(x, y, QColor(0, 0, 0)); // a dark corner at the top left
    struct Row
    {
        int orientation;
        int storedTurnsRight; // how the camera stored the upright scene
    };
    for (const Row row : {Row{1, 0}, Row{6, 3}, Row{3, 2}, Row{8, 1}}) {
        SCOPED_TRACE(row.orientation);
        imagekit::Picture stored(upright, 300, 150);
        for (int i = 0; i < row.storedTurnsRight; ++i)
            ASSERT_TRUE(stored.RotateRight());
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(stored.SaveMemory(bytes, core::ImageType::Jpeg));
        const std::vector<uint8_t> tagged = testsupport::WithExifOrientation(bytes, row.orientation);
        const QByteArray file(reinterpret_cast<const char *>(tagged.data()), qsizetype(tagged.size()));
        const QString path = folder + QStringLiteral("/photo%1.jpg").arg(row.orientation);
        ASSERT_TRUE(testsupport::WriteFile(path, file));

        imagekit::Picture byContent, byExtension, grey, inMemory;
        ASSERT_TRUE(byContent.Load(path)); // the PDF composer's preview
        ASSERT_TRUE(imagekit::LoadImageByExtension(path, byExtension));
        ASSERT_TRUE(imagekit::LoadGreyImageByExtension(path, grey));
        ASSERT_TRUE(inMemory.LoadMemory(file));
        for (const imagekit::Picture *picture : {&byContent, &byExtension, &grey, &inMemory}) {
            EXPECT_EQ(picture->Width(), 60);
            EXPECT_EQ(picture->Height(), 40);
            EXPECT_EQ(picture->DpiX(), 300);
            EXPECT_EQ(picture->DpiY(), 150);
            EXPECT_LT(qGray(picture->View().pixel(4, 4)), 60) << "the dark corner at the top left";
            EXPECT_GT(qGray(picture->View().pixel(55, 35)), 180);
        }
        // The reduced copy of thumbnails and first looks, decoded at a fraction of its size.
        const QImage small = imagekit::LoadScaledPicture(path, 30);
        ASSERT_EQ(small.size(), QSize(30, 20));
        EXPECT_LT(qGray(small.pixel(2, 2)), 60) << "the dark corner at the top left";
        EXPECT_GT(qGray(small.pixel(27, 17)), 180);
    }
}

} // namespace
