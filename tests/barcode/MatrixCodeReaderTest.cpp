// The matrix reader reads the reduced copies of a large picture on a second thread.
// These tests hold it against ZXing-cpp searching the picture and its reduced copies
// in turn: the same codes, in the same order, at the same places.

#include "BarcodePage.h"
#include "MatrixCodeReader.h"

#include <gtest/gtest.h>

#include <QImage>

#include <random>
#include <vector>

namespace {

std::string Describe(const std::vector<FoundCode> &codes)
{
    std::string text;
    for (const FoundCode &code : codes)
        text += code.type + " " + code.text + " @" + std::to_string(code.x) + "," + std::to_string(code.y) + "\n";
    return text.empty() ? "(none)\n" : text;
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
            const std::vector<FoundCode> inTurn = MatrixCodeReader::Read(view, false);
            const std::vector<FoundCode> apart = MatrixCodeReader::Read(view, true);
            EXPECT_TRUE(apart == inTurn) << "in turn:\n" << Describe(inTurn) << "apart:\n" << Describe(apart);
            codesSeen += int(apart.size());
        }
    }
    EXPECT_GT(codesSeen, 6);
}
