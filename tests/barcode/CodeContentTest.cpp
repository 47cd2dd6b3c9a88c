// What a code holds reaches the user whole and right: NUL bytes and control
// characters, Code 128's extended characters, GS1 fields with their separators, UPC-A
// numbers, a scan of one Aztec code filling the page, and no EAN number that zbar
// pieces together from misread halves. Every code is made by the test with ZXing-cpp's
// writer.

#include "BarcodePage.h"
#include "CheckedLinearReader.h"
#include "CodelessPictures.h"
#include "LinearCodeReader.h"
#include "MatrixCodeReader.h"
#include "barcode/BarcodeContent.h"
#include "barcode/BarcodeLibrary.h"
#include "barcode/Binarization.h"
#include "barcode/DecodeFile.h"
#include "common/TestSupport.h"
#include "imagekit/Picture.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(BarcodeContent, ShowsPlainTextAsItIsAndEscapesEverythingElse)
{
    struct Row
    {
        const char *name;
        QByteArray bytes;
        bool plain;
        const char *shown; // in the barcode list
        const char *written; // on tervio-cli's lines
    };
    const std::vector<Row> rows = {
        {"Chinese text", QByteArray("条码 Tervio"), true, "条码 Tervio", "条码 Tervio"},
        {"a backslash in plain text", QByteArray("a\\b"), true, "a\\b", "a\\\\b"},
        {"NUL bytes", QByteArray("A\0B\0\0C", 6), false, "A\\x00B\\x00\\x00C", "A\\x00B\\x00\\x00C"},
        {"a group separator",
            QByteArray("10ABC\x1d"
                       "15991231"),
            false, "10ABC\\x1d15991231", "10ABC\\x1d15991231"},
        {"tab and line break", QByteArray("a\tb\r\n"), false, "a\\x09b\\x0d\\x0a", "a\\tb\\r\\n"},
        {"a backslash beside an escape", QByteArray("\\\x01"), false, "\\\\\\x01", "\\\\\\x01"},
        {"bytes that are not UTF-8", QByteArray("x\xff\xc3", 3), false, "x\\xff\\xc3", "x\\xff\\xc3"},
        {"an overlong form", QByteArray("\xc0\xaf"), false, "\\xc0\\xaf", "\\xc0\\xaf"},
        {"a C1 control character", QByteArray("\xc2\x85"), false, "\\xc2\\x85", "\\xc2\\x85"},
        {"Latin-1 text in UTF-8", QByteArray("óó1234"), true, "óó1234", "óó1234"},
        {"empty", QByteArray(), true, "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsPlainText(row.bytes), row.plain);
        EXPECT_EQ(ShownContent(row.bytes), QString::fromUtf8(row.shown));
        EXPECT_EQ(EscapedContent(row.bytes, true), QString::fromUtf8(row.written));
    }
}

TEST(CheckedLinearReader, GivesGs1ElementStringsWithTheirSeparators)
{
    struct Row
    {
        const char *bracketed;
        std::string elements;
    };
    const std::vector<Row> rows = {
        // A lot number (variable length) before an expiry date (predefined length).
        {"(10)123456A1234A(15)991231",
            std::string("10123456A1234A\x1d"
                        "15991231")},
        // GTIN and weight have predefined lengths: no separator at all.
        {"(01)98898765432106(3202)012345(15)991231",
            "01988987654321063202012345"
            "15991231"},
        // The last field never ends in a separator, whatever its length.
        {"(01)98898765432106(21)12345", "01988987654321062112345"},
        {"(21)ABC(10)X",
            std::string("21ABC\x1d"
                        "10X")},
        // Not bracketed identifiers: left as they are.
        {"10123456A1234A", "10123456A1234A"},
        {"(A)B", "(A)B"},
        {"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.bracketed);
        EXPECT_EQ(CheckedLinearReader::ElementStringOf(row.bracketed), row.elements);
    }
}

// Noise, grain, wood, cloth, text and desks, grey and cut black and white as the
// decoding passes cut them: ZXing-cpp's search of the linear symbologies, the
// confirmation of zbar's readings and the matrix reader with its own Aztec decoding
// find nothing there.
TEST(CheckedLinearReader, FindsNothingOnSurfacesWithoutCodes)
{
    for (const codeless::Picture &picture : codeless::Corpus(1024, 768)) {
        SCOPED_TRACE(picture.name);
        const int otsu = OtsuThreshold(picture.grey.constBits(), picture.grey.width(), picture.grey.height(),
                                       int(picture.grey.bytesPerLine()));
        for (int pass : {0, 1, 4, 7}) {
            SCOPED_TRACE(pass);
            QImage grey = picture.grey.copy();
            if (pass != 0)
                for (int y = 0; y < grey.height(); ++y)
                    for (int x = 0; x < grey.width(); ++x)
                        grey.scanLine(y)[x] = grey.scanLine(y)[x] > PassThreshold(pass, otsu) ? 255 : 0;
            const GreyView view{grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine())};
            for (const FoundCode &code : CheckedLinearReader::Read(view, LinearCodeReader::Read(view)))
                ADD_FAILURE() << "read " << code.type << " " << code.text;
            for (const FoundCode &code : MatrixCodeReader::Read(view))
                ADD_FAILURE() << "read " << code.type << " " << code.text;
        }
    }
}

class CodeContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.Bind()) << "libXBarcodeKit.so beside the tests";
        m_folder = testsupport::MakeTempFolder(QStringLiteral("content"));
    }

    QString Save(const QImage &page, const QString &name)
    {
        imagekit::Picture picture(page.convertToFormat(QImage::Format_RGB888));
        const QString path = m_folder + QLatin1Char('/') + name;
        EXPECT_TRUE(picture.Save(path, core::ImageType::Png));
        return path;
    }

    // The code alone on a page, turned a little as on a photographed sheet.
    QString PageWith(const char *format, const std::string &text, int scale, const QString &name)
    {
        const QImage code = barcodepage::RenderCode(format, text, scale);
        EXPECT_FALSE(code.isNull()) << format;
        QImage page = barcodepage::WhitePage(std::max(900, code.width() + 200), std::max(700, code.height() + 200));
        barcodepage::Place(page, code, page.width() / 2, page.height() / 2, 1.5);
        return Save(page, name);
    }

    BarcodeLibrary m_library;
    QString m_folder;
};

// A code holding NUL bytes: every byte reaches the list, in every symbology that can
// hold them, through the library's whole-content export.
TEST_F(CodeContentTest, CodesHoldingNulBytesKeepEveryByte)
{
    const std::string content("A\0B\0\0C\x01"
                              "end",
        10);
    for (const char *format : {"DataMatrix", "QRCode", "Aztec", "PDF417"}) {
        SCOPED_TRACE(format);
        const QString path = PageWith(format, content, 4, QString::fromLatin1(format) + QStringLiteral(".png"));
        const BarcodeResultSet results = DecodeFile(path, m_library);
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0].type, QString::fromLatin1(format));
        EXPECT_EQ(results[0].bytes, QByteArray(content.data(), qsizetype(content.size())));
        EXPECT_EQ(results[0].content.size(), 10);
        EXPECT_EQ(ShownContent(results[0].bytes), QStringLiteral("A\\x00B\\x00\\x00C\\x01end"));

        // The export itself: the length counts every byte, and a NUL byte follows.
        const QImage grey = QImage(path).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_GE(m_library.LaLibBarcode_Decode(grey.constBits(), grey.width(), grey.height()), 1);
        int length = -1;
        const char *bytes = m_library.LaLibGetBarCodeBytes(0, &length);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::string(bytes, size_t(length)), content);
        EXPECT_EQ(bytes[length], '\0');
        EXPECT_STREQ(m_library.LaLibGetBarCodeString(0), "A") << "the zero-terminated text stays as it was";
        EXPECT_EQ(m_library.LaLibGetBarCodeBytes(5, &length), nullptr);
        EXPECT_EQ(length, 0);
    }
}

// Linear codes whose content zbar gets wrong: each comes out as its standard says,
// once, whatever pass reads it.
TEST_F(CodeContentTest, LinearCodesAreDecodedAsTheirStandardsSay)
{
    struct Row
    {
        const char *name;
        const char *format;
        std::string written; // for ZXing-cpp's writer: ô is FNC4, ñ is FNC1
        const char *type;
        std::string content;
    };
    const std::vector<Row> rows = {
        {"Code 128 with extended characters", "Code128", "ôsôsôsôs1234ôsôsabôszz", "Code128", "óóóó1234óóabózz"},
        {"GS1-128 with a lot number and a count", "Code128",
            "ñ0101234567890128ñ10ABC123ñ30"
            "12",
            "Code128",
            std::string("0101234567890128\x1d"
                        "10ABC123\x1d"
                        "3012")},
        {"UPC-A", "UPC-A", "05929052214", "UPC-A", "059290522143"},
        {"UPC-A with a first digit other than 0", "UPC-A", "03600029145", "UPC-A", "036000291452"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = PageWith(row.format, row.written, 3, QStringLiteral("linear.png"));
        const BarcodeResultSet results = DecodeFile(path, m_library);
        ASSERT_EQ(results.size(), 1) << (results.isEmpty() ? std::string() : results[0].content.toStdString());
        EXPECT_EQ(results[0].type, QString::fromLatin1(row.type));
        EXPECT_EQ(results[0].bytes.toStdString(), row.content);
    }
}

// A scan of one Aztec code that fills a black-and-white picture larger than the size
// from which ZXing-cpp reads reduced copies: found at the picture's own scale.
TEST_F(CodeContentTest, AnAztecCodeFillingAPureBlackAndWhitePictureIsRead)
{
    std::string text;
    for (int i = 0; text.size() < 1400; ++i)
        text += "Aztec filling the page " + std::to_string(i) + ". ";
    const QImage code = barcodepage::RenderCode("Aztec", text, 5);
    ASSERT_FALSE(code.isNull());
    ASSERT_GT(code.width(), 500);
    QImage grey = code.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            ASSERT_TRUE(grey.scanLine(y)[x] == 0 || grey.scanLine(y)[x] == 255);

    const GreyView view {grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine())};
    const std::vector<FoundCode> found = MatrixCodeReader::Read(view);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].type, "Aztec");
    EXPECT_EQ(found[0].bytes, text);

    const BarcodeResultSet results = DecodeFile(Save(code, QStringLiteral("aztec.png")), m_library);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].bytes.toStdString(), text);
}

// A blurred, slightly turned EAN-13 on grey card, cut black and white at 120 as a later
// pass does: zbar pieces another EAN-13 number together from misread halves, which the
// library does not report.
TEST_F(CodeContentTest, AnEanNumberOnlyZbarPiecesTogetherIsNotReported)
{
    const std::string real = "5025121072311";
    std::mt19937 random(143);
    const QImage code = barcodepage::RenderCode("EAN-13", real, 2, 30);
    ASSERT_FALSE(code.isNull());
    // The draws of the search that found this picture, in their order.
    const double degrees = int(random() % 21) - 10;
    const double blur = 1.0 + (random() % 30) / 10.0;
    const int noise = int(random() % 40);
    QImage page(400, 200, QImage::Format_RGB32);
    page.fill(QColor(200, 200, 190));
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(200, 100);
        painter.rotate(degrees);
        painter.drawImage(QPointF(-code.width() / 2.0, -code.height() / 2.0), code);
    }
    QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    grey = grey.scaled(
                   int(grey.width() / blur), int(grey.height() / blur), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               .scaled(400, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            const int value = grey.scanLine(y)[x] + int(random() % unsigned(2 * noise + 1)) - noise;
            grey.scanLine(y)[x] = uint8_t(std::clamp(value, 0, 255)) > 120 ? 255 : 0;
        }
    const GreyView view {grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine())};

    const std::vector<FoundCode> zbar = LinearCodeReader::Read(view);
    const bool pieced = std::any_of(zbar.begin(), zbar.end(), [&](const FoundCode &c) { return c.text != real; });
    EXPECT_TRUE(pieced) << "the picture no longer shows zbar's misreading";

    ASSERT_EQ(grey.bytesPerLine() % 4, 0);
    const int count = m_library.LaLibBarcode_Decode(grey.constBits(), grey.width(), grey.height());
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(m_library.LaLibGetBarCodeTypeString(0), "EAN-13");
    EXPECT_STREQ(m_library.LaLibGetBarCodeString(0), real.c_str());
}

} // namespace
