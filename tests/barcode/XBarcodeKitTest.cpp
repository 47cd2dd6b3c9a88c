// libXBarcodeKit.so itself, loaded from the program's folder as the program loads it,
// on pictures made with ZXing-cpp's writer.

#include "BarcodePage.h"
#include "CodelessPictures.h"
#include "StandardErrorOf.h"
#include "barcode/BarcodeLibrary.h"
#include "barcode/DecodeFile.h"
#include "common/TestSupport.h"
#include "imagekit/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// Gives each test a library bound afresh and a temporary folder. Tests of the whole reading path
// write a page with Save and hand the path to DecodeFile; the others pass grey pixels straight to
// the library's own calls.
class XBarcodeKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test calls into a
        // library that did not bind.
        ASSERT_TRUE(m_library.Bind()) << "libXBarcodeKit.so beside the tests";
        m_folder = testsupport::MakeTempFolder(QStringLiteral("kit"));
    }

    // Writes the page in the format given by type, whatever the name ends in. A failed save is
    // recorded but does not stop the test, so the path comes back even when there is no good file
    // behind it.
    QString Save(const QImage &page, const QString &name, core::ImageType type)
    {
        imagekit::Picture picture(page.convertToFormat(QImage::Format_RGB888));
        const QString path = m_folder + QLatin1Char('/') + name;
        EXPECT_TRUE(picture.Save(path, type));
        return path;
    }

    BarcodeLibrary m_library;
    QString m_folder;
};

TEST_F(XBarcodeKitTest, ReadsEachSymbologyOnARotatedPage)
{
    struct Row
    {
        const char *format;
        const char *text;
        int scale;
        double degrees;
        core::ImageType fileType;
    };
    const std::vector<Row> rows = {
        {"QRCode", "条码识别 Tervio 二维码测试", 6, 3.0, core::ImageType::Jpeg},
        {"Code128", "TERVIO-0042-x", 3, -2.0, core::ImageType::Png},
        {"EAN-13", "5901234123457", 3, 2.5, core::ImageType::Jpeg},
        {"DataMatrix", "Tervio DataMatrix 42", 8, -3.0, core::ImageType::Png},
        {"PDF417", "Tervio PDF417 sample text", 3, 1.5, core::ImageType::Bmp},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.format);
        const QImage code = barcodepage::RenderCode(row.format, row.text, row.scale);
        ASSERT_FALSE(code.isNull());
        QImage page = barcodepage::WhitePage(1200, 900);
        barcodepage::Place(page, code, 560, 420, row.degrees);
        // JPEG, PNG and BMP files all end in .picture here, so the name says nothing about the
        // format.
        const QString path = Save(page, QString::fromLatin1(row.format) + QStringLiteral(".picture"), row.fileType);

        const BarcodeResultSet results = DecodeFile(path, m_library);
        // Fatal, because results[0] below needs an element; the first row that fails therefore
        // ends the test and the later rows are not tried.
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0].type, QString::fromLatin1(row.format));
        EXPECT_EQ(results[0].content, QString::fromUtf8(row.text));
        // The position lies on the code, not just anywhere on the page.
        EXPECT_GT(results[0].x, 560 - code.width() / 2 - 40);
        // The reported point must be left of and above the middle at (560, 420), with a margin
        // beyond half the code for the turn. A code 300 wide gives 560 - 150 - 40 = 370, so x must
        // lie from 371 to 559.
        EXPECT_LT(results[0].x, 560);
        EXPECT_GT(results[0].y, 420 - code.height() / 2 - 60);
        EXPECT_LT(results[0].y, 420);
    }
}

TEST_F(XBarcodeKitTest, ReadsSeveralCodesOfOnePage)
{
    QImage page = barcodepage::WhitePage(1240, 1754);
    barcodepage::Place(page, barcodepage::RenderCode("QRCode", "https://example.org/页", 6), 300, 300, 2);
    barcodepage::Place(page, barcodepage::RenderCode("Code128", "LINE-ONE", 3), 700, 800, -1);
    barcodepage::Place(page, barcodepage::RenderCode("EAN-8", "96385074", 3), 700, 1100, 1);
    const BarcodeResultSet results = DecodeFile(Save(page, QStringLiteral("page.png"), core::ImageType::Png), m_library);

    // A multiset ignores the order of the codes but still counts them, so a code reported twice
    // fails the comparison just as a missing one does.
    std::multiset<std::pair<QString, QString>> found;
    for (const BarcodeResult &result : results)
        found.insert({result.type, result.content});
    const std::multiset<std::pair<QString, QString>> expected = {
        {QStringLiteral("QRCode"), QStringLiteral("https://example.org/页")},
        {QStringLiteral("Code128"), QStringLiteral("LINE-ONE")},
        {QStringLiteral("EAN-8"), QStringLiteral("96385074")},
    };
    EXPECT_EQ(found, expected);
}

// The reentrant decode, which the program uses to read two passes at a time: the codes
// of the stateful decode in the same order, the stateful decode's codes left alone, and
// the same codes from two threads decoding at once.
TEST_F(XBarcodeKitTest, DecodingEachCodeGivesTheCodesOfTheStatefulDecodeAndRunsTwiceAtOnce)
{
    QImage page = barcodepage::WhitePage(1240, 1754);
    barcodepage::Place(page, barcodepage::RenderCode("QRCode", "https://example.org/页", 6), 300, 300, 2);
    barcodepage::Place(page, barcodepage::RenderCode("Code128", "LINE-ONE", 3), 700, 800, -1);
    barcodepage::Place(page, barcodepage::RenderCode("EAN-8", "96385074", 3), 700, 1100, 1);
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    // The decode calls take a width and a height but no row length, so the rows have to be padded
    // to a multiple of four bytes, as the sideways test below also lays them out.
    ASSERT_EQ(grey.bytesPerLine() % 4, 0);
    using Code = std::tuple<std::string, std::string, int, int>;
    // The callback captures nothing, so that it converts to a plain function pointer, and reaches
    // the vector through the context argument. The strings are copied into the tuples during the
    // callback. Every call fills a vector of its own, so two threads can run this at once.
    const auto each = [&](const QImage &picture) {
        std::vector<Code> codes;
        const int count = m_library.LaLibBarcode_DecodeEach(
            picture.constBits(), picture.width(), picture.height(),
            [](void *context, const char *text, const char *type, int x, int y) {
                static_cast<std::vector<Code> *>(context)->emplace_back(text, type, x, y);
            },
            &codes);
        // The returned count must equal the number of times the callback ran.
        EXPECT_EQ(count, int(codes.size()));
        return codes;
    };

    // The stateful decode leaves its codes in the library, to be fetched by index. They are copied
    // out here, before the reentrant calls, to have something to compare with afterwards.
    const int count = m_library.LaLibBarcode_Decode(grey.constBits(), grey.width(), grey.height());
    std::vector<Code> stateful;
    for (int i = 0; i < count; ++i)
        stateful.emplace_back(m_library.LaLibGetBarCodeString(i), m_library.LaLibGetBarCodeTypeString(i),
                              m_library.GetBarCodeTypeXpos(i), m_library.GetBarCodeTypeYpos(i));
    ASSERT_EQ(stateful.size(), 3u);

    std::vector<Code> onOtherThread;
    std::thread other([&] { onOtherThread = each(grey); });
    const std::vector<Code> here = each(grey);
    // Joined before onOtherThread is compared, as reading it while the thread still fills it would
    // be a data race.
    other.join();
    EXPECT_EQ(here, stateful);
    EXPECT_EQ(onOtherThread, stateful);
    EXPECT_STREQ(m_library.LaLibGetBarCodeString(0), std::get<0>(stateful[0]).c_str()) << "the stateful codes stay";
    EXPECT_EQ(m_library.LaLibBarcode_DecodeEach(nullptr, 10, 10, nullptr, nullptr), 0);
}

TEST_F(XBarcodeKitTest, ReadsLinearCodesLyingOnTheirSideOnce)
{
    // Turned by 88 degrees the bars lie across the rows: only the column scan reads it.
    QImage sideways = barcodepage::WhitePage(900, 1200);
    barcodepage::Place(sideways, barcodepage::RenderCode("Code128", "SIDEWAYS-7", 3), 450, 600, 88);
    const QString sidewaysPath = Save(sideways, QStringLiteral("sideways.png"), core::ImageType::Png);
    BarcodeResultSet results = DecodeFile(sidewaysPath, m_library);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].type, QStringLiteral("Code128"));
    EXPECT_EQ(results[0].content, QStringLiteral("SIDEWAYS-7"));

    // The same content upright and on its side: two labels, each listed at its place.
    QImage both = barcodepage::WhitePage(1200, 1400);
    barcodepage::Place(both, barcodepage::RenderCode("Code128", "TWICE-1", 3), 500, 300, 0);
    barcodepage::Place(both, barcodepage::RenderCode("Code128", "TWICE-1", 3), 300, 950, 90);
    imagekit::Picture grey(both.convertToFormat(QImage::Format_RGB888));
    ASSERT_TRUE(grey.GrayScale());
    // Rounds the width up to a multiple of four: 1201 would give 1204, while the 1200 of this page
    // stays. The buffer starts out white, so any padding at the end of a row would look like paper
    // and not like a bar.
    const int pitch = (grey.Width() + 3) & ~3;
    std::vector<uint8_t> pixels(size_t(pitch) * size_t(grey.Height()), 255);
    for (int y = 0; y < grey.Height(); ++y)
        std::copy_n(grey.ScanLine(y), grey.Width(), pixels.begin() + ptrdiff_t(pitch) * y);
    // Fatal, since the loop and the position checks below fetch the codes at 0 and 1.
    ASSERT_EQ(m_library.LaLibBarcode_Decode(pixels.data(), grey.Width(), grey.Height()), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(m_library.LaLibGetBarCodeTypeString(i), "Code128");
        EXPECT_STREQ(m_library.LaLibGetBarCodeString(i), "TWICE-1");
    }
    // In reading order: the upright label (middle at 500, 300), then the one on its side
    // (middle at 300, 950).
    EXPECT_NEAR(m_library.GetBarCodeTypeXpos(0), 330, 40);
    EXPECT_NEAR(m_library.GetBarCodeTypeYpos(0), 240, 40);
    // The offsets from the middle change places with the turn. The upright label is reported about
    // 170 left and 60 above its middle (330, 240), the one on its side about 60 left and 170 above
    // (240, 780): the top-left corner as it lies on the page.
    EXPECT_NEAR(m_library.GetBarCodeTypeXpos(1), 240, 40);
    EXPECT_NEAR(m_library.GetBarCodeTypeYpos(1), 780, 40);
}

// Debian's ZXing-cpp 1.4.0 aborts the process on many pictures like these when it is
// asked for linear codes; the library must read them and live.
TEST_F(XBarcodeKitTest, ManyPagesOfSeveralLinearCodesNeverAbort)
{
    struct Symbology
    {
        const char *format;
        const char *texts[3];
    };
    const Symbology symbologies[] = {
        {"Code128", {"TERVIO-128-1", "TERVIO-128-2", "A"}},
        {"EAN-13", {"5901234123457", "4006381333931", "9780201379624"}},
        {"EAN-8", {"96385074", "55123457", "40170725"}},
        {"Code39", {"CODE39-A", "CODE39-B", "TV42"}},
        {"Code93", {"C93-ONE", "C93-TWO", "X"}},
        {"ITF", {"1234567890", "00012345", "998877"}},
        {"Codabar", {"123456", "78-90", "31117013206375"}},
        {"UPC-A", {"036000291452", "012345678905", "042100005264"}},
    };
    constexpr int kPages = 36;
    int expectedCount = 0, foundCount = 0;
    // The fixed seed and the plain remainders give the same pages on every run, so a failing page
    // index can be reproduced.
    std::mt19937 random(7);
    for (int pageIndex = 0; pageIndex < kPages; ++pageIndex) {
        SCOPED_TRACE(pageIndex);
        QImage page = barcodepage::WhitePage(1240, 1754);
        std::multiset<std::pair<QString, QString>> placed;
        int y = 120;
        // Every third page repeats a code: equal codes are where the merging goes wrong.
        const int count = 3 + int(random() % 4);
        // Asks for 3 to 6 codes, but stops once the next would start at 1600 or lower, so a page
        // may hold fewer.
        for (int i = 0; i < count && y < 1600; ++i) {
            const Symbology &symbology = symbologies[random() % std::size(symbologies)];
            // On pages 0, 3, 6 and so on, each code after the first takes text 0, so drawing a
            // symbology again there gives an equal code. Elsewhere any of the three texts may come
            // up.
            const char *text = symbology.texts[(pageIndex % 3 == 0 && i > 0) ? 0 : random() % 3];
            const QImage code = barcodepage::RenderCode(symbology.format, text, 2 + int(random() % 2), 30);
            ASSERT_FALSE(code.isNull()) << symbology.format << " " << text;
            const double degrees = double(int(random() % 9) - 4);
            barcodepage::Place(page, code, 620 + int(random() % 101) - 50, y + code.height() / 2, degrees);
            // A turned code stands taller by about its width times the sine of the angle. At 4
            // degrees a width of 400 adds about 28 pixels; 0.08 allows 32, and 60 more keep
            // neighbours apart.
            y += code.height() + int(code.width() * 0.08) + 60;
            placed.insert({QString::fromLatin1(symbology.format), QString::fromLatin1(text)});
        }
        QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
        const int count0 = m_library.LaLibBarcode_Decode(grey.constBits(), grey.width(), grey.height());
        std::multiset<std::pair<QString, QString>> found;
        for (int j = 0; j < count0; ++j)
            found.insert({QString::fromUtf8(m_library.LaLibGetBarCodeTypeString(j)),
                          QString::fromUtf8(m_library.LaLibGetBarCodeString(j))});
        // Misreads are not tolerated at all: whatever is found must have been placed on this page.
        // Codes that are missed only lower the total checked at the end.
        for (const auto &code : found)
            EXPECT_TRUE(placed.count(code) > 0) << "misread " << code.first.toStdString() << " " << code.second.toStdString();
        // zbar reports equal codes of one picture once, so count distinct codes.
        const std::set<std::pair<QString, QString>> distinct(placed.begin(), placed.end());
        expectedCount += int(distinct.size());
        for (const auto &code : distinct)
            foundCount += found.count(code) > 0 ? 1 : 0;
    }
    // Up to a tenth of the distinct codes over all pages may be missed. The integer division
    // rounds the limit down: 125 expected codes require 112.
    EXPECT_GE(foundCount, expectedCount * 9 / 10) << foundCount << " of " << expectedCount;
}

// A photograph of a noisy surface, as tervio-cli reads it: the grey picture and its
// seven black-and-white copies. zbar alone reads GS1 DataBar codes in this noise, and
// its DataBar decoder prints warnings about its own state on standard error.
TEST_F(XBarcodeKitTest, ANoisySurfaceHoldsNoCodeAndNothingIsPrinted)
{
    const QImage noise = codeless::GaussianNoise(2592, 1944, 128, 50, 4);
    const QString path = Save(noise, QStringLiteral("noise.png"), core::ImageType::Png);
    BarcodeResultSet results;
    // The picture is saved before the capture starts, so only what DecodeFile causes is judged. If
    // capturing fails, the returned message is not empty and the check below fails instead of
    // passing unnoticed.
    const std::string written = StandardErrorOf([&] { results = DecodeFile(path, m_library); });
    for (const BarcodeResult &result : results)
        ADD_FAILURE() << "read " << result.type.toStdString() << " " << result.content.toStdString();
    EXPECT_TRUE(written.empty()) << "standard error received: " << written.substr(0, 300);
}

TEST_F(XBarcodeKitTest, BadArgumentsFindNothing)
{
    // Sixteen bytes cover only the 4 x 4 row. The absurd size, 2 to the power of 60 pixels, must
    // be turned down before any pixel beyond them is read, and its product does not fit an int.
    const uint8_t pixels[16] = {};
    struct Row
    {
        const char *name;
        const uint8_t *pixels;
        int width, height;
    };
    const std::vector<Row> rows = {
        {"null pixels", nullptr, 4, 4},
        {"zero width", pixels, 0, 4},
        {"negative height", pixels, 4, -1},
        {"absurd size", pixels, 1 << 30, 1 << 30},
        {"blank 4 x 4", pixels, 4, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m_library.LaLibBarcode_Decode(row.pixels, row.width, row.height), 0);
        // With nothing found, index 0 is already past the end and -1 lies before the start. The
        // text calls answer null, but the position call answers 0, which could also be a real
        // place, so callers must go by the count.
        EXPECT_EQ(m_library.LaLibGetBarCodeString(0), nullptr);
        EXPECT_EQ(m_library.LaLibGetBarCodeTypeString(-1), nullptr);
        EXPECT_EQ(m_library.GetBarCodeTypeXpos(0), 0);
    }
}

} // namespace
