// The linear reader leaves out scan lines whose pixels are all alike. These tests hold
// it against zbar reading every line of the same pictures: the codes, their order and
// their positions must be exactly the same.

#include "BarcodePage.h"
#include "FoundCodePrinting.h"
#include "LinearCodeReader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <zbar.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Grey rows padded to 4 bytes, as the library receives them; the padding holds noise
// that a reader must never look at.
struct PaddedGrey
{
    std::vector<uint8_t> pixels;
    GreyView view;
};

PaddedGrey Pad(const QImage &grey, int threshold = -1)
{
    PaddedGrey padded;
    const int width = grey.width(), height = grey.height();
    const int stride = (width + 3) & ~3;
    padded.pixels.assign(size_t(stride) * size_t(height), 0x5A);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t value = grey.constScanLine(y)[x];
            padded.pixels[size_t(y) * size_t(stride) + size_t(x)] =
                threshold < 0 ? value : (value > threshold ? 255 : 0);
        }
    padded.view = {padded.pixels.data(), width, height, stride};
    return padded;
}

void ExpectSameAsEveryLine(const GreyView &view)
{
    using Lines = LinearCodeReader::Lines;
    for (Lines lines : {Lines::Rows, Lines::Columns}) {
        SCOPED_TRACE(lines == Lines::Rows ? "rows" : "columns");
        const std::vector<FoundCode> everyLine = LinearCodeReader::Read(view, lines, false);
        const std::vector<FoundCode> skipping = LinearCodeReader::Read(view, lines, true);
        EXPECT_EQ(skipping, everyLine);
    }
}

} // namespace

// Pages of several linear codes of all kinds, upright and on their side, in odd and
// even sizes (which shift the lines zbar reads), some touching an edge of the page;
// read as grey and as the black-and-white copies of the later decoding passes.
TEST(LinearCodeReader, SkippingBlankLinesFindsWhatEveryLineFinds)
{
    struct Symbology
    {
        const char *format;
        const char *text;
    };
    const Symbology symbologies[] = {
        {"Code128", "TERVIO-128"}, {"EAN-13", "5901234123457"}, {"EAN-8", "96385074"},
        {"Code39", "CODE39-A"},    {"Code93", "C93-ONE"},       {"ITF", "1234567890"},
        {"Codabar", "123456"},     {"UPC-A", "036000291452"},   {"UPC-E", "01234565"},
    };
    std::mt19937 random(11);
    int codesSeen = 0;
    for (int pageIndex = 0; pageIndex < 16; ++pageIndex) {
        SCOPED_TRACE(pageIndex);
        const int width = 700 + int(random() % 5), height = 900 + int(random() % 5);
        QImage page = barcodepage::WhitePage(width, height);
        const int count = 1 + int(random() % 4);
        for (int i = 0; i < count; ++i) {
            const Symbology &symbology = symbologies[random() % std::size(symbologies)];
            const QImage code = barcodepage::RenderCode(symbology.format, symbology.text, 2, 25);
            ASSERT_FALSE(code.isNull()) << symbology.format;
            // Every fourth code lies on its side; every fifth page has one at an edge.
            const double degrees = (i % 4 == 3 ? 90.0 : 0.0) + double(int(random() % 7) - 3);
            int cx = 100 + int(random() % unsigned(width - 200));
            int cy = 100 + int(random() % unsigned(height - 200));
            if (pageIndex % 5 == 4 && i == 0)
                cy = code.height() / 3;
            barcodepage::Place(page, code, cx, cy, degrees);
        }
        const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
        for (int threshold : {-1, 60, 128, 200}) {
            SCOPED_TRACE(threshold);
            const PaddedGrey padded = Pad(grey, threshold);
            ExpectSameAsEveryLine(padded.view);
            codesSeen += int(LinearCodeReader::Read(padded.view).size());
        }
    }
    // The comparison means something only if codes were found.
    EXPECT_GT(codesSeen, 40);
}

TEST(LinearCodeReader, SmallAndBlankPictures)
{
    struct Row
    {
        const char *name;
        int width, height;
        int pattern;   // 0 blank, 1 stripes across, 2 stripes down
    };
    const std::vector<Row> rows = {
        {"1 x 1", 1, 1, 0},        {"1 x 9", 1, 9, 1},         {"9 x 1", 9, 1, 2},  {"2 x 2", 2, 2, 2},
        {"3 x 3 striped", 3, 3, 2}, {"blank page", 640, 480, 0}, {"stripes across", 101, 77, 1},
        {"stripes down", 77, 101, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QImage grey(row.width, row.height, QImage::Format_Grayscale8);
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                grey.scanLine(y)[x] = row.pattern == 0 ? 255 : ((row.pattern == 1 ? y : x) / 3 % 2 ? 0 : 255);
        const PaddedGrey padded = Pad(grey);
        ExpectSameAsEveryLine(padded.view);
    }
}

// zbar prints its own warnings ("WARNING: decoder/databar.c:...: Assertion ... failed.")
// on standard error when noise upsets its DataBar decoder, and its tracing when its
// verbosity is raised, both through the same stream; the reader keeps that stream to
// itself. Raised verbosity makes zbar write on every scan line, so the standard error
// of this process (pointed at a file for the test) must stay empty.
TEST(LinearCodeReader, ZbarWritesNothingOnStandardError)
{
    QImage page = barcodepage::WhitePage(400, 300);
    barcodepage::Place(page, barcodepage::RenderCode("Code128", "QUIET-1", 2, 30), 200, 150, 0);
    const PaddedGrey padded = Pad(page.convertToFormat(QImage::Format_Grayscale8));
    const std::string path = (testsupport::MakeTempFolder(QStringLiteral("stderr")) + QStringLiteral("/stderr.txt")).toStdString();

    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(saved, 0);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    close(file);
    zbar::zbar_set_verbosity(255);
    const std::vector<FoundCode> found = LinearCodeReader::Read(padded.view, LinearCodeReader::Lines::Rows);
    zbar::zbar_set_verbosity(0);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);

    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "QUIET-1");
    FILE *written = std::fopen(path.c_str(), "r");
    ASSERT_NE(written, nullptr);
    std::string text;
    for (int c; (c = std::fgetc(written)) != EOF;)
        text += char(c);
    std::fclose(written);
    EXPECT_TRUE(text.empty()) << "standard error received: " << text.substr(0, 300);
}
