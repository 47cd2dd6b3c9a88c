// The matrix reader reads the reduced copies of a large picture on a second thread:
// held against ZXing-cpp searching the picture and its reduced copies in turn, it must
// give the same codes, in the same order, at the same places. It also finds Data
// Matrix and Aztec codes away from the middle of the picture, which ZXing-cpp 1.4.0
// alone does not.

#include "BarcodePage.h"
#include "FoundCodePrinting.h"
#include "MatrixCodeReader.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A code placed on an A4 page at 150 DPI (1240 x 1754).
struct PlacedCode
{
    const char *name;
    const char *format;
    int scale;
    int cx, cy;    // the middle of the code on the page
    double degrees;
    bool withText; // lines of "text" around it
};

// The page with the code on a white label of its own (as printed labels are) and, when
// asked, lines of print around it; the code's own picture in *code.
QImage PageWithCode(const PlacedCode &row, const std::string &text, QImage *code)
{
    QImage page = barcodepage::WhitePage(1240, 1754);
    if (row.withText) {
        QPainter painter(&page);
        painter.setFont(QFont(QStringLiteral("Noto Sans"), 14));
        for (int y = 60; y < 1754; y += 40)
            painter.drawText(40, y, QStringLiteral("Tervio 条码 Lorem ipsum dolor sit amet 1234567890 consectetur"));
    }
    *code = barcodepage::RenderCode(row.format, text, row.scale);
    if (code->isNull())
        return {};
    QImage label(code->width() + 16, code->height() + 16, QImage::Format_RGB32);
    label.fill(Qt::white);
    QPainter(&label).drawImage(8, 8, *code);
    barcodepage::Place(page, label, row.cx, row.cy, row.degrees);
    return page;
}

// The one code found is the code placed, at its top-left corner give or take the turn.
void ExpectFoundAsPlaced(const std::vector<FoundCode> &found, const PlacedCode &row, const std::string &text,
                         const QImage &code)
{
    ASSERT_EQ(found.size(), 1u) << testing::PrintToString(found);
    EXPECT_EQ(found[0].type, row.format);
    EXPECT_EQ(found[0].text, text);
    const bool onItsSide = std::abs(row.degrees) > 45;
    const int wide = onItsSide ? code.height() : code.width(), high = onItsSide ? code.width() : code.height();
    EXPECT_NEAR(found[0].x, row.cx - wide / 2, wide / 4 + 8);
    EXPECT_NEAR(found[0].y, row.cy - high / 2, high / 4 + 8);
}

} // namespace

TEST(MatrixCodeReader, ReducedCopiesOnAnotherThreadFindWhatZXingFinds)
{
    struct Symbology
    {
        const char *format;
        const char *text;
    };
    const Symbology symbologies[] = {
        {"QRCode", "条码 Tervio QR"}, {"DataMatrix", "Tervio DM 42"}, {"PDF417", "Tervio PDF417"},
        {"Aztec", "Tervio Aztec"},    {"QRCode", "SECOND QR"},
    };
    std::mt19937 random(5);
    int codesSeen = 0;
    for (int pageIndex = 0; pageIndex < 6; ++pageIndex) {
        SCOPED_TRACE(pageIndex);
        // Large enough for one or two reduced copies; odd sizes round the copies down.
        const int width = 1500 + int(random() % 7), height = 1600 + int(random() % 7);
        QImage page = barcodepage::WhitePage(width, height);
        const int count = 1 + int(random() % 3);
        for (int i = 0; i < count; ++i) {
            const Symbology &symbology = symbologies[random() % std::size(symbologies)];
            // Big modules too: those a reduced copy reads where the full picture may not.
            const int scale = 3 + int(random() % 10);
            const QImage code = barcodepage::RenderCode(symbology.format, symbology.text, scale);
            ASSERT_FALSE(code.isNull()) << symbology.format;
            barcodepage::Place(page, code, 300 + int(random() % unsigned(width - 600)),
                               300 + int(random() % unsigned(height - 600)), double(int(random() % 11) - 5));
        }
        QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
        // Speckled pages: a code under 10-20 % salt and pepper is read in the reduced
        // copies only (their 3 x 3 means smooth the speckles away).
        const int speckles = pageIndex % 2 ? 10 + int(random() % 11) : 0;
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x)
                if (int(random() % 100) < speckles)
                    grey.scanLine(y)[x] = random() % 2 ? 0 : 255;
        for (bool blackAndWhite : {false, true}) {
            SCOPED_TRACE(blackAndWhite ? "black and white" : "grey");
            if (blackAndWhite)
                for (int y = 0; y < grey.height(); ++y)
                    for (int x = 0; x < grey.width(); ++x)
                        grey.scanLine(y)[x] = grey.scanLine(y)[x] > 128 ? 255 : 0;
            const GreyView view{grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine())};
            const std::vector<FoundCode> inTurn = MatrixCodeReader::Read(view, {false, false});
            const std::vector<FoundCode> apart = MatrixCodeReader::Read(view, {true, false});
            EXPECT_EQ(apart, inTurn);
            codesSeen += int(apart.size());
        }
    }
    EXPECT_GT(codesSeen, 6);
}

TEST(MatrixCodeReader, FindsDataMatrixAndAztecCodesAnywhereOnThePage)
{
    const std::vector<PlacedCode> rows = {
        {"Data Matrix, top left", "DataMatrix", 5, 200, 220, 2, false},
        {"Data Matrix, bottom right, with text", "DataMatrix", 4, 1000, 1550, -3, true},
        {"Data Matrix at the left edge", "DataMatrix", 4, 90, 900, 0, false},
        {"small Data Matrix", "DataMatrix", 3, 900, 300, 1, true},
        {"Aztec, top right", "Aztec", 5, 1000, 250, -2, false},
        {"Aztec, bottom left, with text", "Aztec", 5, 250, 1450, 3, true},
        {"Data Matrix in the middle", "DataMatrix", 5, 620, 877, 0, false},
    };
    for (const PlacedCode &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = std::string("OFF CENTRE ") + row.name;
        QImage code;
        const QImage grey = PageWithCode(row, text, &code).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(code.isNull());
        const GreyView view{grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine())};
        ExpectFoundAsPlaced(MatrixCodeReader::Read(view), row, text, code);
    }
}

// Black-and-white copies, as the later decoding passes hand them over: there Aztec
// codes are read by the search around dense patches and in the reduced copies, and the
// other symbologies in the part of the picture that holds black pixels. Each code is
// found wherever it lies (middle, corners, edges) and however large it is, with print
// around it or not, at the right place.
TEST(MatrixCodeReader, FindsCodesInBlackAndWhiteCopies)
{
    const std::vector<PlacedCode> rows = {
        {"small Aztec, in the middle", "Aztec", 3, 620, 877, 0, false},
        {"Aztec in the middle, with text", "Aztec", 5, 620, 877, 2, true},
        {"Aztec filling the middle", "Aztec", 40, 620, 877, 0, false},
        {"Aztec filling the page, turned", "Aztec", 44, 620, 877, -3, false},
        {"Aztec top left, with text", "Aztec", 4, 250, 260, -2, true},
        {"Aztec bottom right", "Aztec", 6, 1000, 1500, 1, false},
        {"Data Matrix in the middle", "DataMatrix", 5, 620, 877, 1, false},
        {"Data Matrix off the middle, with text", "DataMatrix", 4, 400, 1200, -2, true},
        {"QR code in a corner", "QRCode", 3, 110, 1650, 0, false},
        {"small QR code at the top", "QRCode", 2, 900, 60, 3, false},
        {"PDF417 near the right edge", "PDF417", 3, 1020, 700, 1, false},
        {"QR code at the right edge", "QRCode", 4, 1150, 1100, -1, false},
        {"PDF417 on its side", "PDF417", 3, 620, 877, 90, false},
        {"small PDF417 on its side", "PDF417", 2, 400, 600, -90, false},
    };
    for (const PlacedCode &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = std::string("BLACK AND WHITE ") + row.name;
        QImage code;
        QImage grey = PageWithCode(row, text, &code).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(code.isNull());
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x)
                grey.scanLine(y)[x] = grey.scanLine(y)[x] > 128 ? 255 : 0;
        const GreyView view{grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine())};
        ExpectFoundAsPlaced(MatrixCodeReader::Read(view), row, text, code);
    }
}
