/*
 * Checks imagekit::Picture against known pixels: building, loading, saving, format detection and
 * in-place edits. Most tests take a small picture from the MakeFixture or MakePhoto helpers, run
 * one operation, and compare the result with FixtureColour, SamePixels or a table of rows written
 * out by hand. Files go into folders from testsupport::MakeTempFolder, while in-memory round trips
 * pass through Encoded. Failure matters as much as success here: a failed load must leave the
 * picture empty, a failed edit must leave it unchanged, and a failed save must leave the folder as
 * it was.
 */
#include "ImageTestUtil.h"
#include "common/TestSupport.h"
#include "imagekit/Picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace imagetest;

namespace {

// The edit tests loop over these four pixel layouts, because each stores its pixels differently
// and an operation right for one can garble another. The constructor from a QImage is expected to
// end in one of these four too.
const QImage::Format kFormats[]
    = {QImage::Format_Grayscale8, QImage::Format_Indexed8, QImage::Format_RGB888, QImage::Format_ARGB32};

// One file format the round trip tests go through. The flag decides how strictly a reloaded
// picture is compared.
struct TypeRow
{
    core::ImageType type;
    // Serves both as the file extension and as the label in failure messages.
    const char *name;
    // True demands identical pixels after a round trip; false allows a small mean difference, or
    // leaves the format out where only exact pixels make sense.
    bool lossless;
};
const TypeRow kTypes[] = {
    {core::ImageType::Bmp, "bmp", true},
    {core::ImageType::Jpeg, "jpg", false},
    {core::ImageType::Png, "png", true},
    {core::ImageType::Tiff, "tif", true},
};

// Encodes a picture in memory for tests that need no file. It uses EXPECT because gtest's ASSERT
// macros return without a value and so can't stand in a function that returns one; after a failed
// encoding the test goes on with whatever bytes there are.
QByteArray Encoded(const imagekit::Picture &picture, core::ImageType type)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(picture.SaveMemory(bytes, type));
    // The constructor copies the bytes, so the result outlives the local vector.
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Lists a folder, hidden entries included, so a stray temporary file shows.
QStringList FolderEntries(const QString &folder)
{
    // QDir::System adds entries such as FIFOs and broken links. Leaving out "." and ".." lets an
    // empty folder give an empty list, which callers test with isEmpty().
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Accepted depths are 8, 24 and 32 bits, each tied to one QImage format. A refused depth must give
// an invalid picture with an invalid view, not a picture of some nearby depth.
TEST(Picture, ConstructsEmptyPicturesOfEachDepth)
{
    const struct
    {
        int bpp;
        bool valid;
        QImage::Format format;
    } rows[] = {
        {8, true, QImage::Format_Grayscale8},
        {24, true, QImage::Format_RGB888},
        {32, true, QImage::Format_ARGB32},
        {1, false, QImage::Format_Invalid},
        {16, false, QImage::Format_Invalid},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.bpp);
        const imagekit::Picture picture(5, 4, row.bpp);
        // An ASSERT, since the checks below would read pixels from a picture that doesn't exist if
        // the two disagreed.
        ASSERT_EQ(picture.IsValid(), row.valid);
        EXPECT_EQ(picture.View().format(), row.format);
        if (!row.valid)
            continue;
        EXPECT_EQ(picture.Bpp(), row.bpp);
        EXPECT_EQ(picture.Width(), 5);
        EXPECT_EQ(picture.Height(), 4);
        // Only the bytes that hold pixels are checked: 5 pixels make 5, 15 or 20 bytes at 8, 24 or
        // 32 bits. QImage pads its rows to a multiple of 4, and the padding is left alone.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5 * row.bpp / 8; ++x)
                ASSERT_EQ(picture.ScanLine(y)[x], 0);
        EXPECT_EQ(picture.DpiX(), 96);
        EXPECT_EQ(picture.JpegQuality(), 75);
    }
    // A zero or negative side is refused even when the other side and the depth are fine.
    EXPECT_FALSE(imagekit::Picture(0, 4, 24).IsValid());
    EXPECT_FALSE(imagekit::Picture(4, -1, 24).IsValid());
    EXPECT_FALSE(imagekit::Picture(100000, 100000, 8).IsValid()); // beyond the size limit, no allocation tried
}

// Other QImage formats are converted on the way in: formats without alpha go to RGB888, those with
// alpha to ARGB32, one-bit pictures to a palette and 16-bit grey to 8-bit grey. A format already
// among the four stays as it is.
TEST(Picture, TakesAnyQImageInOneOfItsFourFormats)
{
    const struct
    {
        QImage::Format in;
        QImage::Format out;
    } rows[] = {
        {QImage::Format_RGB32, QImage::Format_RGB888},
        {QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32},
        {QImage::Format_RGBA8888, QImage::Format_ARGB32},
        {QImage::Format_Mono, QImage::Format_Indexed8},
        {QImage::Format_Grayscale16, QImage::Format_Grayscale8},
        {QImage::Format_RGB888, QImage::Format_RGB888},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.in);
        QImage image(4, 3, row.in);
        // A one-bit image stores indexes, so it needs a colour table before filling; index 1 is
        // then white, and the check below can be the same for every row.
        if (row.in == QImage::Format_Mono) {
            image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
            image.fill(1); // QImage::fill(Qt::white) on Mono means colour 0
        } else {
            image.fill(Qt::white);
        }
        // Different values for the two directions, so that mixing them up would show.
        const imagekit::Picture picture(image, 150, 300);
        EXPECT_EQ(picture.View().format(), row.out);
        EXPECT_EQ(picture.View().pixel(2, 1), qRgb(255, 255, 255));
        EXPECT_EQ(picture.DpiX(), 150);
        EXPECT_EQ(picture.DpiY(), 300);
    }
    // A null QImage gives an invalid picture.
    EXPECT_FALSE(imagekit::Picture(QImage()).IsValid());
}

// Raw pixels arrive as rows that start stride bytes apart, which may be more than the pixels need.
// Padding of 0xee matches no expected colour, so a copy that ran rows together would fail on the
// second row.
TEST(Picture, FromPixelsCopiesRowsHonouringTheStride)
{
    // Rows of 2 pixels with 3 bytes of padding that must not show up in the picture.
    const uint8_t grey[] = {10, 20, 0xee, 0xee, 0xee, 30, 40, 0xee, 0xee, 0xee};
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 0xee, 0xee, 0xee, 7, 8, 9, 10, 11, 12, 0xee, 0xee, 0xee};
    // Bytes come in the order red, green, blue, alpha, whereas a QImage ARGB32 pixel is one
    // 0xAARRGGBB number, so the channels can't simply be copied across on a little-endian machine.
    // Alpha values 40, 255, 0 and 128 show that alpha is neither forced opaque nor multiplied in.
    const uint8_t rgba[] = {1, 2, 3, 40, 4, 5, 6, 255, 0xee, 0xee, 0xee, 7, 8, 9, 0, 10, 11, 12, 128, 0xee, 0xee, 0xee};
    const struct
    {
        const uint8_t *pixels;
        // Bytes from one row's start to the next: 2 pixels times the channel count plus 3 of
        // padding, so 5, 9 and 11.
        int stride;
        int channels;
        QImage::Format format;
        // Indexed by row first, then column.
        QRgb expected[2][2];
    } rows[] = {
        {grey, 5, 1, QImage::Format_Grayscale8,
            {{qRgb(10, 10, 10), qRgb(20, 20, 20)}, {qRgb(30, 30, 30), qRgb(40, 40, 40)}}},
        {rgb, 9, 3, QImage::Format_RGB888, {{qRgb(1, 2, 3), qRgb(4, 5, 6)}, {qRgb(7, 8, 9), qRgb(10, 11, 12)}}},
        {rgba, 11, 4, QImage::Format_ARGB32,
            {{qRgba(1, 2, 3, 40), qRgba(4, 5, 6, 255)}, {qRgba(7, 8, 9, 0), qRgba(10, 11, 12, 128)}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.channels);
        const imagekit::Picture picture = imagekit::Picture::FromPixels(row.pixels, 2, 2, row.stride, row.channels, 200, 300);
        ASSERT_TRUE(picture.IsValid());
        EXPECT_EQ(picture.View().format(), row.format);
        EXPECT_EQ(picture.DpiX(), 200);
        EXPECT_EQ(picture.DpiY(), 300);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(picture.View().pixel(x, y), row.expected[y][x]) << x << "," << y;
    }
    EXPECT_FALSE(imagekit::Picture::FromPixels(rgb, 2, 2, 9, 2).IsValid()); // two channels
    // Two RGB pixels need 6 bytes, so with a stride of 5 the rows would overlap.
    EXPECT_FALSE(imagekit::Picture::FromPixels(rgb, 2, 2, 5, 3).IsValid()); // stride shorter than a row
    EXPECT_FALSE(imagekit::Picture::FromPixels(nullptr, 2, 2, 9, 3).IsValid());
    EXPECT_FALSE(imagekit::Picture::FromPixels(rgb, 0, 2, 9, 3).IsValid());
}

// Quality is clamped to 1 through 100 rather than refused: -5 becomes 1 and 101 becomes 100.
// Resolution is treated differently: a value of zero or below gives the default of 96, not the
// nearest allowed one.
TEST(Picture, QualityAndDpiAreKeptInRange)
{
    imagekit::Picture picture(2, 2, 24);
    // The first pair fixes the element type of the whole list, so the others can be plain braces.
    for (const auto &[given, kept] : {std::pair {0, 1}, {-5, 1}, {1, 1}, {50, 50}, {100, 100}, {101, 100}}) {
        SCOPED_TRACE(given);
        picture.SetJpegQuality(given);
        EXPECT_EQ(picture.JpegQuality(), kept);
    }
    picture.SetDpi(0, -3);
    EXPECT_EQ(picture.DpiX(), 96);
    EXPECT_EQ(picture.DpiY(), 96);
}

// Detection looks at content alone and answers None when the bytes are too few or unknown. TIFF
// has two signatures, one for each byte order.
TEST(Picture, DetectsTheFormatFromTheFirstBytes)
{
    const struct
    {
        // Lengths are given wherever a literal holds a zero byte, since QByteArray would otherwise
        // stop there and "II*\0rest" would shrink to three bytes.
        QByteArray bytes;
        core::ImageType type;
    } rows[] = {
        {QByteArray("\x89PNG\r\n\x1a\n rest", 13), core::ImageType::Png},
        {QByteArray("\xff\xd8\xff\xe0", 4), core::ImageType::Jpeg},
        {QByteArray("II*\0rest", 8), core::ImageType::Tiff},
        {QByteArray("MM\0*rest", 8), core::ImageType::Tiff},
        {QByteArray("BM") + QByteArray(60, '\0'), core::ImageType::Bmp},
        {QByteArray("BM"), core::ImageType::None}, // too short to be a bitmap
        {QByteArray("\x89PNG", 4), core::ImageType::None},
        {QByteArray("GIF89a"), core::ImageType::None},
        {QByteArray(), core::ImageType::None},
    };
    for (const auto &row : rows) {
        // Hex, because the signatures contain bytes that don't print.
        SCOPED_TRACE(row.bytes.toHex().toStdString());
        EXPECT_EQ(imagekit::Picture::DetectType(
                      reinterpret_cast<const uint8_t *>(row.bytes.constData()), static_cast<size_t>(row.bytes.size())),
            row.type);
    }
    // A null pointer is refused even when the length claims there are bytes behind it.
    EXPECT_EQ(imagekit::Picture::DetectType(nullptr, 10), core::ImageType::None);
}

// Saves and reloads each format in grey and colour at three resolutions. The odd width of 37 makes
// rows of 37 or 111 bytes, neither a multiple of 4, so a mistake with row padding would skew the
// pixels.
TEST(Picture, RoundTripsEveryFormatWithItsDpi)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("roundtrip"));
    for (const TypeRow &type : kTypes) {
        for (const bool grey : {false, true}) {
            for (const int dpi : {72, 200, 300}) {
                SCOPED_TRACE(testing::Message() << type.name << (grey ? " grey " : " colour ") << dpi);
                imagekit::Picture original = MakePhoto(37, 23, grey);
                original.SetDpi(dpi, dpi);
                // High quality keeps the JPEG loss small enough for the mean difference allowed
                // below.
                original.SetJpegQuality(95);
                // The flag prints as 0 or 1, so each combination has its own file: at 72 dpi
                // colour is p720.bmp and grey is p721.bmp.
                const QString path = folder + QStringLiteral("/p%1%2.%3").arg(dpi).arg(grey).arg(type.name);
                ASSERT_TRUE(original.Save(path, type.type));
                imagekit::Picture loaded;
                ASSERT_TRUE(loaded.Load(path));
                EXPECT_EQ(loaded.Width(), 37);
                EXPECT_EQ(loaded.Height(), 23);
                // BMP and PNG store whole dots per metre, so the value must be rounded when read
                // back: 200 dpi is saved as 7874 per metre, which is 199.9996 dpi, and cutting off
                // the fraction would give 199.
                EXPECT_EQ(loaded.DpiX(), dpi);
                EXPECT_EQ(loaded.DpiY(), dpi);
                // Grey must come back as 8-bit grey, not as colour with three equal channels.
                EXPECT_EQ(loaded.IsGrey(), grey);
                EXPECT_EQ(loaded.Bpp(), grey ? 8 : 24);
                if (type.lossless)
                    EXPECT_TRUE(SamePixels(loaded.View(), original.View()));
                else
                    EXPECT_LT(MeanDifference(loaded.View(), original.View()), 4.0);
            }
        }
    }
}

// Unequal values catch a format whose reader or writer swaps the two directions or keeps just one
// of them.
TEST(Picture, KeepsDifferentHorizontalAndVerticalDpi)
{
    for (const TypeRow &type : kTypes) {
        SCOPED_TRACE(type.name);
        imagekit::Picture original = MakePhoto(8, 8, false);
        original.SetDpi(300, 150);
        imagekit::Picture loaded;
        ASSERT_TRUE(loaded.LoadMemory(Encoded(original, type.type)));
        EXPECT_EQ(loaded.DpiX(), 300);
        EXPECT_EQ(loaded.DpiY(), 150);
    }
}

// Compares colours after the reload and not the pixel format, so a format may come back with or
// without its palette as long as each pixel looks the same.
TEST(Picture, PalettePicturesSurviveLosslessFormats)
{
    const imagekit::Picture original = MakeFixture(QImage::Format_Indexed8);
    for (const TypeRow &type : kTypes) {
        if (!type.lossless)
            continue;
        SCOPED_TRACE(type.name);
        imagekit::Picture loaded;
        ASSERT_TRUE(loaded.LoadMemory(Encoded(original, type.type)));
        EXPECT_TRUE(SamePixels(loaded.View(), original.View()));
    }
}

// PNG must return the alpha channel exactly, including the colour of a fully transparent pixel,
// which would be lost if colours were multiplied by alpha on the way.
TEST(Picture, AlphaSurvivesPngOnly)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 20, 30, 0));
    image.setPixel(1, 0, qRgba(200, 100, 50, 128));
    const imagekit::Picture original(image);
    imagekit::Picture loaded;
    ASSERT_TRUE(loaded.LoadMemory(Encoded(original, core::ImageType::Png)));
    EXPECT_EQ(loaded.Bpp(), 32);
    EXPECT_EQ(loaded.View().pixel(0, 0), qRgba(10, 20, 30, 0));
    EXPECT_EQ(loaded.View().pixel(1, 0), qRgba(200, 100, 50, 128));
    for (const core::ImageType type : {core::ImageType::Bmp, core::ImageType::Tiff}) {
        SCOPED_TRACE(static_cast<int>(type));
        ASSERT_TRUE(loaded.LoadMemory(Encoded(original, type)));
        // BMP and TIFF come back with 24 bits. The half transparent pixel keeps its plain colour
        // of 200, 100, 50: alpha is dropped, not blended with a background.
        EXPECT_EQ(loaded.Bpp(), 24);
        EXPECT_EQ(loaded.View().pixel(1, 0), qRgb(200, 100, 50));
    }
}

TEST(Picture, DetectsContentWhateverTheFileIsCalled)
{
    const QString path = testsupport::MakeTempFolder() + QStringLiteral("/really-a-png.jpg");
    ASSERT_TRUE(MakeFixture(QImage::Format_RGB888).Save(path, core::ImageType::Png));
    imagekit::Picture picture;
    ASSERT_TRUE(picture.Load(path));
    EXPECT_TRUE(SamePixels(picture.View(), MakeFixture(QImage::Format_RGB888).View()));
    // A named type is taken at its word: no fallback to what the content is.
    EXPECT_FALSE(picture.Load(path, core::ImageType::Jpeg));
    // The picture from the successful load before is gone: a failed load empties the object
    // instead of keeping what it held.
    EXPECT_FALSE(picture.IsValid());
}

TEST(Picture, LoadsAPngFromTheResources)
{
    imagekit::Picture picture;
    ASSERT_TRUE(picture.LoadResource(QStringLiteral(":/imagekit/rgb4x3.png")));
    EXPECT_EQ(picture.Width(), 4);
    EXPECT_EQ(picture.Height(), 3);
    EXPECT_EQ(picture.DpiX(), 300);
    // The last pixel of the last row, which would be wrong if the rows were misaligned or upside
    // down.
    EXPECT_EQ(picture.View().pixel(3, 2), qRgb(180, 200, 200));
    EXPECT_FALSE(picture.LoadResource(QStringLiteral(":/imagekit/missing.png")));
    EXPECT_FALSE(picture.IsValid());
    // Load takes a resource path as well.
    ASSERT_TRUE(picture.Load(QStringLiteral(":/imagekit/rgb4x3.png")));
    EXPECT_EQ(picture.Width(), 4);
    EXPECT_FALSE(picture.Load(QStringLiteral(":/imagekit/missing.png")));
}

// Each failing load starts from a state that must not survive it. Otherwise a caller that
// overlooks the result would go on working with the previous picture.
TEST(Picture, FailedLoadLeavesThePictureEmpty)
{
    imagekit::Picture picture = MakeFixture(QImage::Format_RGB888);
    picture.SetDpi(300, 300);
    EXPECT_FALSE(picture.Load(testsupport::MakeTempFolder() + QStringLiteral("/absent.png")));
    EXPECT_FALSE(picture.IsValid());
    // Resolution falls back to the default too, so the 300 set above can't leak into a later
    // picture.
    EXPECT_EQ(picture.DpiX(), 96);
    picture = MakeFixture(QImage::Format_RGB888);
    // Begins with the two letters of a bitmap, but text stands where the header should be.
    const QByteArray garbage("BMthis is not a bitmap at all, not even close");
    EXPECT_FALSE(picture.LoadMemory(garbage));
    EXPECT_FALSE(picture.IsValid());
    EXPECT_FALSE(picture.LoadMemory(static_cast<const uint8_t *>(nullptr), 0));
    // The bytes are a proper PNG, so the unknown type alone causes the refusal; it isn't treated
    // as a request to detect.
    EXPECT_FALSE(picture.LoadMemory(Encoded(MakeFixture(QImage::Format_RGB888), core::ImageType::Png), static_cast<core::ImageType>(99)));
}

// Every format, cut short at several places or replaced by noise, fails without a crash;
// only a JPEG cut after its headers shows what it holds (the rows it never reached grey).
TEST(Picture, CorruptAndTruncatedFilesFail)
{
    const imagekit::Picture photo = MakePhoto(40, 30, false);
    for (const TypeRow &type : kTypes) {
        const QByteArray whole = Encoded(photo, type.type);
        // Makes sure that even the longest fixed cut, 60 bytes, really shortens the data.
        ASSERT_GT(whole.size(), 100);
        // A JPEG needs its headers up to the end of the first scan's header.
        const qsizetype scan = whole.indexOf(QByteArray("\xff\xda", 2));
        // After the two marker bytes comes a big-endian length that counts itself. A scan of three
        // components has length 12, so its header ends at scan + 14. The uchar casts keep bytes of
        // 0x80 and above from turning negative. For the other formats -1 means that no cut length
        // is acceptable.
        const qsizetype headers =
            type.type == core::ImageType::Jpeg && scan > 0 ? scan + 2 + (uchar(whole[scan + 2]) << 8 | uchar(whole[scan + 3])) : -1;
        for (const qsizetype length : {qsizetype(0), qsizetype(1), qsizetype(4), qsizetype(12), qsizetype(60),
                 whole.size() / 2, whole.size() * 3 / 4}) {
            SCOPED_TRACE(testing::Message() << type.name << " cut at " << length);
            const bool shows = headers > 0 && length >= headers;
            imagekit::Picture picture;
            // Naming the type and detecting it must agree at every cut, though the shortest ones
            // hold too little for detection.
            EXPECT_EQ(picture.LoadMemory(whole.left(length), type.type), shows);
            EXPECT_EQ(picture.LoadMemory(whole.left(length)), shows);
            EXPECT_EQ(picture.IsValid(), shows);
            if (shows) {
                // The size comes from the header, so a cut JPEG still has its full dimensions.
                EXPECT_EQ(picture.View().size(), QSize(40, 30));
            }
        }
        // Noise after a valid signature, for the named type and for detection.
        QByteArray noise = whole.left(4);
        // A fixed seed gives the same noise on every run, so a failure can be repeated. The
        // unsigned arithmetic wraps at 32 bits by definition, and the byte is taken from bits 16
        // to 23 because the lowest bits of such a generator repeat after short cycles.
        uint32_t seed = 12345;
        while (noise.size() < 2000) {
            seed = seed * 1103515245u + 12345u;
            noise.append(static_cast<char>(seed >> 16));
        }
        SCOPED_TRACE(testing::Message() << type.name << " noise");
        imagekit::Picture picture;
        EXPECT_FALSE(picture.LoadMemory(noise, type.type));
        EXPECT_FALSE(picture.LoadMemory(noise));
    }
}

// Only regular files are read. A FIFO under a picture's name must not block the load
// (opening it for reading waits for a writer), a device must not be read forever, and
// a folder or a link that leads nowhere fails at once, named type or detected.
TEST(Picture, LoadReadsOnlyRegularFiles)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("special"));
    const QString fifo = folder + QStringLiteral("/pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString dir = folder + QStringLiteral("/album.png");
    ASSERT_TRUE(QDir().mkdir(dir));
    const QString loop = folder + QStringLiteral("/loop.bmp");
    // The link names itself, so following it can never reach a file. Link targets without a folder
    // are looked up beside the link, not in the working directory, which also holds for real.png
    // below.
    ASSERT_EQ(::symlink("loop.bmp", QFile::encodeName(loop).constData()), 0);
    // A link to a real picture is followed.
    const QString real = folder + QStringLiteral("/real.png");
    ASSERT_TRUE(MakeFixture(QImage::Format_RGB888).Save(real, core::ImageType::Png));
    const QString link = folder + QStringLiteral("/link.png");
    ASSERT_EQ(::symlink("real.png", QFile::encodeName(link).constData()), 0);

    // Each path is tried with detection and with two named types, since naming a type must not
    // bypass the check for a regular file. The empty path belongs to the same group of refusals.
    for (const QString &path : {fifo, dir, loop, QStringLiteral("/dev/zero"), QString()}) {
        for (const core::ImageType type : {core::ImageType::None, core::ImageType::Jpeg, core::ImageType::Png}) {
            SCOPED_TRACE(testing::Message() << path.toStdString() << " as type " << int(type));
            // A fresh valid picture every time, so that the check for emptiness proves the failed
            // load cleared it.
            imagekit::Picture picture = MakeFixture(QImage::Format_RGB888);
            EXPECT_FALSE(picture.Load(path, type));
            EXPECT_FALSE(picture.IsValid());
            EXPECT_FALSE(picture.LoadGrey(path, type));
        }
    }
    imagekit::Picture picture;
    EXPECT_TRUE(picture.Load(link));
    EXPECT_EQ(picture.Width(), 3);
}

// Bytes this process has read from files so far.
qint64 BytesReadByProcess()
{
    // The rchar counter adds up what read calls returned in the whole process, including data
    // served from the page cache, so a cached file can't hide a full read. Bytes reached through a
    // memory mapping aren't counted.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    // Also the answer when the file opens but has no such line; the caller skips its test on any
    // negative value.
    return -1;
}

// A large file that is no picture (a recording given a picture's name, a text file) is
// not read whole: its first bytes already say that no decoder would take it.
TEST(Picture, ALargeFileThatIsNoPictureIsNotReadWhole)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("large"));
    const QString path = folder + QStringLiteral("/clip.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF not a picture at all");
    ASSERT_TRUE(file.resize(qint64(64) << 20)); // sparse: costs no disk
    file.close();
    // Ends the test here as skipped, not failed, because without the counter there is nothing to
    // measure.
    if (BytesReadByProcess() < 0)
        GTEST_SKIP() << "no /proc/self/io";
    for (const core::ImageType type : {core::ImageType::None, core::ImageType::Jpeg, core::ImageType::Png,
             core::ImageType::Tiff, core::ImageType::Bmp}) {
        SCOPED_TRACE(int(type));
        // Taken afresh for each type, so one load can't use up the allowance of the next. Reading
        // the counter adds a few bytes itself, which the limit of 1 MiB out of 64 easily absorbs.
        const qint64 before = BytesReadByProcess();
        imagekit::Picture picture;
        EXPECT_FALSE(picture.Load(path, type));
        EXPECT_LT(BytesReadByProcess() - before, qint64(1) << 20);
    }
}

// Saving doesn't create missing parent folders; not even the first of them may appear.
TEST(Picture, SaveToAMissingFolderFailsAndCreatesNothing)
{
    const QString root = testsupport::MakeTempFolder();
    const QString path = root + QStringLiteral("/no/such/folder/p.png");
    EXPECT_FALSE(MakeFixture(QImage::Format_RGB888).Save(path, core::ImageType::Png));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/no")));
    EXPECT_TRUE(FolderEntries(root).isEmpty());
}

// A save that can't succeed must neither empty the existing file nor leave anything beside it. The
// rows cover both reasons for refusal, a type that can't be written and a picture with nothing in
// it.
TEST(Picture, FailedSaveLeavesTheOldFileIntact)
{
    const QString folder = testsupport::MakeTempFolder();
    const QString path = folder + QStringLiteral("/keep.png");
    const QByteArray old("old contents");
    ASSERT_TRUE(testsupport::WriteFile(path, old));
    const struct
    {
        imagekit::Picture picture;
        core::ImageType type;
        const char *why;
    } rows[] = {
        {MakeFixture(QImage::Format_RGB888), core::ImageType::None, "type 0"},
        {MakeFixture(QImage::Format_RGB888), static_cast<core::ImageType>(2), "unknown type"},
        {imagekit::Picture(), core::ImageType::Png, "empty picture"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_FALSE(row.picture.Save(path, row.type));
        EXPECT_EQ(testsupport::ReadFile(path), old);
        EXPECT_EQ(FolderEntries(folder), QStringList {QStringLiteral("keep.png")});
    }
}

TEST(Picture, SaveReplacesTheTargetAndLeavesNoTemporaryFile)
{
    const QString folder = testsupport::MakeTempFolder();
    const QString path = folder + QStringLiteral("/out.bmp");
    ASSERT_TRUE(testsupport::WriteFile(path, "old"));
    ASSERT_TRUE(MakeFixture(QImage::Format_RGB888).Save(path, core::ImageType::Bmp));
    // One entry means the old file was replaced under its own name and any helper file is gone;
    // hidden ones would be listed as well.
    EXPECT_EQ(FolderEntries(folder), QStringList {QStringLiteral("out.bmp")});
    imagekit::Picture loaded;
    ASSERT_TRUE(loaded.Load(path, core::ImageType::Bmp));
    EXPECT_TRUE(SamePixels(loaded.View(), MakeFixture(QImage::Format_RGB888).View()));
}

TEST(Picture, SaveMemoryRefusesUnknownTypes)
{
    // Starts with contents so that the check below shows a refusal clears the buffer, leaving no
    // old bytes to be mistaken for an encoded picture.
    std::vector<uint8_t> out {1, 2, 3};
    EXPECT_FALSE(MakeFixture(QImage::Format_RGB888).SaveMemory(out, core::ImageType::None));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(MakeFixture(QImage::Format_RGB888).SaveMemory(out, static_cast<core::ImageType>(5)));
    EXPECT_FALSE(imagekit::Picture().SaveMemory(out, core::ImageType::Bmp));
}

// A target pixel takes the source pixel at (x + 0.5) * source width / target width, rounded down,
// and likewise for rows. For the 1 x 1 target the centre is at 1.5 of 3 and 1.0 of 2, hence column
// 1 of row 1.
TEST(Picture, NearestResampleTakesThePixelUnderEachCentre)
{
    // 3 x 2 -> 6 x 4 doubles every pixel; 3 x 2 -> 2 x 1 takes columns 0 and 2 of the
    // bottom row (centres at 0.75 and 2.25 of 3, and at 1.0 of 2).
    const struct
    {
        int width, height;
        std::vector<std::vector<QPoint>> from; // source pixel of each target pixel
    } rows[] = {
        {6, 4,
            {{{0, 0}, {0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}}, {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}},
                {{0, 1}, {0, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}}, {{0, 1}, {0, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}}}},
        {2, 1, {{{0, 1}, {2, 1}}}},
        {3, 2, {{{0, 0}, {1, 0}, {2, 0}}, {{0, 1}, {1, 1}, {2, 1}}}},
        {1, 1, {{{1, 1}}}},
    };
    for (const QImage::Format format : kFormats) {
        for (const auto &row : rows) {
            SCOPED_TRACE(testing::Message() << "format " << format << " to " << row.width << "x" << row.height);
            imagekit::Picture picture = MakeFixture(format);
            picture.SetDpi(200, 300);
            picture.SetJpegQuality(42);
            ASSERT_TRUE(picture.Resample(row.width, row.height, imagekit::ResampleMode::Nearest));
            ASSERT_EQ(picture.Width(), row.width);
            ASSERT_EQ(picture.Height(), row.height);
            // Nearest only copies pixels, so the format has no reason to change, and palette
            // pictures keep their palette.
            EXPECT_EQ(picture.View().format(), format);
            EXPECT_EQ(picture.DpiX(), 200);
            EXPECT_EQ(picture.DpiY(), 300);
            EXPECT_EQ(picture.JpegQuality(), 42);
            for (int y = 0; y < row.height; ++y)
                for (int x = 0; x < row.width; ++x) {
                    const QPoint from = row.from[size_t(y)][size_t(x)];
                    EXPECT_EQ(picture.View().pixel(x, y), FixtureColour(format, from.x(), from.y()))
                        << "at " << x << "," << y;
                }
        }
    }
}

// Smooth scaling mixes neighbours, so a palette picture may need another format. The test
// therefore asks for a valid depth and unchanged greyness, not for the same format.
TEST(Picture, SmoothResampleGivesTheSizeAndAverages)
{
    for (const QImage::Format format : kFormats) {
        SCOPED_TRACE(format);
        imagekit::Picture picture = MakeFixture(format);
        picture.SetDpi(200, 200);
        ASSERT_TRUE(picture.Resample(30, 20, imagekit::ResampleMode::Smooth));
        EXPECT_EQ(picture.Width(), 30);
        EXPECT_EQ(picture.Height(), 20);
        EXPECT_EQ(picture.DpiX(), 200);
        EXPECT_NE(picture.Bpp(), 0);
        EXPECT_EQ(picture.IsGrey(), format == QImage::Format_Grayscale8);
    }
    // A flat grey field shrinks to the same grey, and a 2 x 2 checkerboard of black and
    // white averages to mid grey.
    QImage board(64, 64, QImage::Format_Grayscale8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            board.scanLine(y)[x] = ((x + y) % 2) ? 255 : 0;
    imagekit::Picture picture(board);
    // Each target pixel covers an 8 x 8 block with 32 black and 32 white pixels, so the average is
    // 127.5. Picking single pixels would give 0 or 255, far outside the tolerance of 3.
    ASSERT_TRUE(picture.Resample(8, 8, imagekit::ResampleMode::Smooth));
    EXPECT_EQ(picture.View().format(), QImage::Format_Grayscale8);
    EXPECT_NEAR(qGray(picture.View().pixel(4, 4)), 127, 3);

    imagekit::Picture fixture = MakeFixture(QImage::Format_RGB888);
    for (const auto &[w, h] : {std::pair {0, 5}, {5, 0}, {-1, 5}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        EXPECT_FALSE(fixture.Resample(w, h, imagekit::ResampleMode::Smooth));
        EXPECT_FALSE(fixture.Resample(w, h, imagekit::ResampleMode::Nearest));
        // Refused sizes leave the picture untouched in both modes, unlike a failed load, which
        // empties it.
        EXPECT_TRUE(SamePixels(fixture.View(), MakeFixture(QImage::Format_RGB888).View()));
    }
}

TEST(Picture, RotatesExactlyAndSwapsTheDpi)
{
    // a b c      RotateRight:  d a     RotateLeft:  c f
    // d e f                    e b                  b e
    //                          f c                  a d
    const QPoint right[3][2] = {{{0, 1}, {0, 0}}, {{1, 1}, {1, 0}}, {{2, 1}, {2, 0}}};
    // In both tables the outer index is the target row, the inner one the target column, and the
    // entry is the source pixel as x, y. So left[0][0] is {2, 0}, the c at the top right of the
    // source.
    const QPoint left[3][2] = {{{2, 0}, {2, 1}}, {{1, 0}, {1, 1}}, {{0, 0}, {0, 1}}};
    for (const QImage::Format format : kFormats) {
        for (const bool clockwise : {true, false}) {
            SCOPED_TRACE(testing::Message() << "format " << format << (clockwise ? " right" : " left"));
            imagekit::Picture picture = MakeFixture(format);
            picture.SetDpi(200, 300);
            ASSERT_TRUE(clockwise ? picture.RotateRight() : picture.RotateLeft());
            ASSERT_EQ(picture.Width(), 2);
            ASSERT_EQ(picture.Height(), 3);
            // The horizontal resolution must follow the pixels that were vertical before, or the
            // printed size would be distorted.
            EXPECT_EQ(picture.DpiX(), 300);
            EXPECT_EQ(picture.DpiY(), 200);
            EXPECT_EQ(picture.View().format(), format);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 2; ++x) {
                    const QPoint from = clockwise ? right[y][x] : left[y][x];
                    EXPECT_EQ(picture.View().pixel(x, y), FixtureColour(format, from.x(), from.y()))
                        << "at " << x << "," << y;
                }
            // With the turn above this makes four, a full circle, so pixels and resolution must
            // both be back where they began.
            for (int turn = 0; turn < 3; ++turn)
                ASSERT_TRUE(clockwise ? picture.RotateRight() : picture.RotateLeft());
            EXPECT_TRUE(SamePixels(picture.View(), MakeFixture(format).View()));
            EXPECT_EQ(picture.DpiX(), 200);
        }
    }
    imagekit::Picture empty;
    EXPECT_FALSE(empty.RotateLeft());
    EXPECT_FALSE(empty.RotateRight());
}

TEST(Picture, CropsToTheRectangleClippedToThePicture)
{
    const struct
    {
        QRect rect;
        bool ok;
        // Left empty for refused rows, which never reach the comparison.
        QRect expected; // in fixture coordinates
    } rows[] = {
        {QRect(1, 0, 2, 2), true, QRect(1, 0, 2, 2)},
        {QRect(0, 1, 3, 1), true, QRect(0, 1, 3, 1)},
        {QRect(2, 1, 10, 10), true, QRect(2, 1, 1, 1)},
        {QRect(-5, -5, 6, 6), true, QRect(0, 0, 1, 1)},
        {QRect(3, 0, 2, 2), false, {}},
        {QRect(1, 1, 0, 0), false, {}},
        {QRect(-4, 0, 2, 2), false, {}},
    };
    for (const QImage::Format format : kFormats) {
        for (const auto &row : rows) {
            SCOPED_TRACE(testing::Message() << "format " << format << " rect " << row.rect.x() << "," << row.rect.y()
                                            << " " << row.rect.width() << "x" << row.rect.height());
            imagekit::Picture picture = MakeFixture(format);
            ASSERT_EQ(picture.Crop(row.rect), row.ok);
            if (!row.ok) {
                // A rectangle that misses the picture is refused and nothing is cut. For example,
                // one at x = 3 starts just past the last column, and one at -4 with width 2 ends
                // at -3.
                EXPECT_TRUE(SamePixels(picture.View(), MakeFixture(format).View()));
                continue;
            }
            // Clipping shrinks the result: six pixels from -5 reach only column 0, so that crop is
            // 1 x 1.
            ASSERT_EQ(picture.View().size(), row.expected.size());
            for (int y = 0; y < row.expected.height(); ++y)
                for (int x = 0; x < row.expected.width(); ++x)
                    EXPECT_EQ(
                        picture.View().pixel(x, y), FixtureColour(format, row.expected.x() + x, row.expected.y() + y));
        }
    }
}

// Turns the picture upside down without mirroring it: columns stay where they are and row y trades
// places with the row equally far from the other end.
TEST(Picture, FlipReversesTheRows)
{
    for (const QImage::Format format : kFormats) {
        SCOPED_TRACE(format);
        imagekit::Picture picture = MakeFixture(format);
        const imagekit::Picture copy = picture; // shares pixels until the flip
        ASSERT_TRUE(picture.Flip());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(picture.View().pixel(x, y), FixtureColour(format, x, 1 - y));
        // The flip must give the picture its own pixels first; swapping rows in shared memory
        // would turn the copy over too.
        EXPECT_TRUE(SamePixels(copy.View(), MakeFixture(format).View()));
    }
    imagekit::Picture tall = MakePhoto(5, 7, false); // odd height: the middle row stays
    const QImage before = tall.View();
    ASSERT_TRUE(tall.Flip());
    for (int y = 0; y < 7; ++y)
        EXPECT_EQ(tall.View().pixel(2, y), before.pixel(2, 6 - y));
}

// The values fit weights of 0.299, 0.587 and 0.114 with the sum rounded down: 128, 64, 32 gives
// 79.488 and so 79. Rounding comes after adding, since 76 + 149 + 29 is 254 yet white must stay
// 255. Qt's qGray uses other weights and would give 87 for pure red.
TEST(Picture, GrayScaleUsesTheIntegerWeights)
{
    const struct
    {
        QRgb colour;
        int grey;
    } rows[] = {
        {qRgb(255, 0, 0), 76},
        {qRgb(0, 255, 0), 149},
        {qRgb(0, 0, 255), 29},
        {qRgb(255, 255, 255), 255},
        {qRgb(0, 0, 0), 0},
        {qRgb(128, 64, 32), 79},
        {qRgb(1, 1, 1), 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.colour);
        QImage rgb(1, 1, QImage::Format_RGB888);
        rgb.setPixel(0, 0, row.colour);
        QImage argb(1, 1, QImage::Format_ARGB32);
        argb.setPixel(0, 0, (row.colour & 0x00ffffff) | 0x40000000); // alpha is dropped, not applied
        // Both pixels use index 1, and entry 0 holds a different colour. Taking the index for a
        // brightness or looking up the wrong entry would therefore show in nearly every row.
        QImage indexed(2, 1, QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(9, 9, 9), row.colour});
        indexed.setPixel(0, 0, 1);
        indexed.setPixel(1, 0, 1);
        for (const QImage &image : {rgb, argb, indexed}) {
            SCOPED_TRACE(image.format());
            imagekit::Picture picture(image);
            ASSERT_TRUE(picture.GrayScale());
            EXPECT_EQ(picture.View().format(), QImage::Format_Grayscale8);
            // Reads the stored byte itself, which is the grey value in this format.
            EXPECT_EQ(picture.ScanLine(0)[0], row.grey);
        }
    }
    imagekit::Picture grey = MakeFixture(QImage::Format_Grayscale8);
    // A picture that is grey already succeeds without change, whereas an empty one is a failure.
    ASSERT_TRUE(grey.GrayScale());
    EXPECT_TRUE(SamePixels(grey.View(), MakeFixture(QImage::Format_Grayscale8).View()));
    imagekit::Picture empty;
    EXPECT_FALSE(empty.GrayScale());
}

// Only 24 and 8 can be asked for, even though a picture may be built with 32 bits. The steps run
// in order on one picture: to colour, where each fixture colour must survive, then to grey.
TEST(Picture, SetBppConvertsToGreyOrColour)
{
    for (const QImage::Format format : kFormats) {
        SCOPED_TRACE(format);
        imagekit::Picture picture = MakeFixture(format);
        picture.SetDpi(300, 300);
        ASSERT_TRUE(picture.SetBpp(24));
        EXPECT_EQ(picture.View().format(), QImage::Format_RGB888);
        EXPECT_EQ(picture.DpiX(), 300);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(picture.View().pixel(x, y), FixtureColour(format, x, y));
        ASSERT_TRUE(picture.SetBpp(8));
        EXPECT_EQ(picture.View().format(), QImage::Format_Grayscale8);
        EXPECT_TRUE(picture.IsGrey());
        EXPECT_FALSE(picture.SetBpp(32));
        EXPECT_FALSE(picture.SetBpp(1));
        // The refused depths before this leave the grey picture as it was.
        EXPECT_EQ(picture.Bpp(), 8);
    }
    // Red through SetBpp(8) is the same grey as GrayScale gives.
    imagekit::Picture red = MakeFixture(QImage::Format_RGB888);
    ASSERT_TRUE(red.SetBpp(8));
    EXPECT_EQ(red.ScanLine(0)[0], 76);
}

// Whether a palette picture counts as grey depends on its colours, not on its format. One entry
// whose blue differs by a single step, 201 against 200, is enough to make it colour.
TEST(Picture, IsGreyLooksAtThePalette)
{
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(200, 200, 200)});
    indexed.fill(1);
    EXPECT_TRUE(imagekit::Picture(indexed).IsGrey());
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(200, 200, 201)});
    EXPECT_FALSE(imagekit::Picture(indexed).IsGrey());
    EXPECT_FALSE(MakeFixture(QImage::Format_RGB888).IsGrey());
    // An empty picture reports a depth of 0.
    EXPECT_EQ(imagekit::Picture().Bpp(), 0);
}

// Copies may share pixels until one is written to; asking for a row to write in must separate them
// first, or the change to b would appear in a.
TEST(Picture, CopiesAreIndependent)
{
    imagekit::Picture a = MakeFixture(QImage::Format_RGB888);
    imagekit::Picture b = a;
    b.ScanLine(0)[0] = 7;
    EXPECT_EQ(a.ScanLine(0)[0], 255);
    EXPECT_EQ(b.ScanLine(0)[0], 7);
    EXPECT_EQ(a.Stride(), b.Stride());
}
