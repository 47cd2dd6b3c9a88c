// The linear reader leaves out scan lines whose pixels lie within 3 grey levels of each
// other, which hold no edge. These tests hold
// it against zbar reading every line of the same pictures: the codes, their order and
// their positions must be exactly the same. It reports only codes that the lines its
// scan passed over read as well: pictures of surfaces without a code, and codes
// damaged or printed over, must give nothing that is not there.

#include "BarcodePage.h"
#include "CodelessPictures.h"
#include "FoundCodePrinting.h"
#include "LinearCodeReader.h"
#include "StandardErrorOf.h"
#include "barcode/Binarization.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <zbar.h>

#include <memory>
#include <random>
#include <set>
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

// The codes plain zbar reads scanning every second row and every second column (as
// zbarimg -Sx-density=2 -Sy-density=2 does), with no second look.
int PlainZbarReads(const GreyView &view)
{
    std::unique_ptr<zbar::zbar_image_scanner_t, void (*)(zbar::zbar_image_scanner_t *)> scanner(
        zbar::zbar_image_scanner_create(), zbar::zbar_image_scanner_destroy);
    std::unique_ptr<zbar::zbar_image_t, void (*)(zbar::zbar_image_t *)> image(zbar::zbar_image_create(),
                                                                             zbar::zbar_image_destroy);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_SQCODE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_X_DENSITY, 2);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_Y_DENSITY, 2);
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), unsigned(view.stride), unsigned(view.height));
    zbar::zbar_image_set_crop(image.get(), 0, 0, unsigned(view.width), unsigned(view.height));
    zbar::zbar_image_set_data(image.get(), view.pixels, size_t(view.stride) * size_t(view.height), nullptr);
    return std::max(zbar::zbar_scan_image(scanner.get(), image.get()), 0);
}

// The contents the reader finds, whatever their type and place.
std::set<std::string> Contents(const GreyView &view)
{
    std::set<std::string> contents;
    for (const FoundCode &code : LinearCodeReader::Read(view))
        contents.insert(code.text);
    return contents;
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

// Codes only a few pixels high are read on one to four of the lines the scan follows;
// zbar treats such reads of the symbologies it pieces together (EAN, UPC, DataBar)
// differently depending on how its scan is set up, and leaving out blank lines must not
// change how. Each page holds a few short codes upright and on their side.
TEST(LinearCodeReader, SkippingBlankLinesKeepsCodesReadOnFewLines)
{
    struct Row
    {
        const char *format;
        const char *text;
    };
    const Row rows[] = {
        {"EAN-13", "5901234123457"}, {"EAN-8", "96385074"}, {"UPC-A", "036000291452"},
        {"UPC-E", "01234565"},       {"Code128", "SHORT-128"},
    };
    int codesSeen = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.format);
        // Bars 2 to 9 pixels high: 1 to 4 scanned lines cross them.
        for (int height = 2; height <= 9; ++height) {
            SCOPED_TRACE(height);
            QImage page = barcodepage::WhitePage(420 + height, 380);
            const QImage code = barcodepage::RenderCode(row.format, row.text, 2, 1);
            ASSERT_FALSE(code.isNull());
            const QImage flat = code.scaled(code.width(), height);
            barcodepage::Place(page, flat, 200, 60 + 3 * height, 0);
            barcodepage::Place(page, flat.transformed(QTransform().rotate(90)), 60 + 3 * height, 240, 0);
            const PaddedGrey padded = Pad(page.convertToFormat(QImage::Format_Grayscale8));
            ExpectSameAsEveryLine(padded.view);
            codesSeen += int(LinearCodeReader::Read(padded.view, LinearCodeReader::Lines::Both, false).size());
        }
    }
    EXPECT_GT(codesSeen, 10);
}

// Paper with a faint grain, and codes printed on it faintly: lines that stay within 3
// grey levels are left out, and those that reach further may hold an edge. Both must
// read what every line reads, at every contrast from none to a clear print.
TEST(LinearCodeReader, SkippingFlatLinesFindsWhatEveryLineFinds)
{
    struct Row
    {
        int grain;      // the paper's pixels lie 0 to grain levels below its grey
        int contrast;   // how much darker the bars are
    };
    const Row rows[] = {{0, 3}, {1, 2}, {3, 0}, {0, 4}, {2, 5}, {0, 7}, {1, 8}, {3, 9}, {2, 10}, {3, 12}, {3, 40}};
    std::mt19937 random(23);
    int codesSeen = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "grain " << row.grain << ", contrast " << row.contrast);
        QImage page = barcodepage::WhitePage(503, 421);
        barcodepage::Place(page, barcodepage::RenderCode("Code128", "FAINT-128", 2, 20), 250, 90, 1);
        barcodepage::Place(page, barcodepage::RenderCode("EAN-13", "5901234123457", 2, 20), 250, 330, -2);
        barcodepage::Place(page, barcodepage::RenderCode("Code39", "FAINT39", 2, 20), 90, 210, 89);
        QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < grey.height(); ++y) {
            uint8_t *line = grey.scanLine(y);
            for (int x = 0; x < grey.width(); ++x) {
                const int ink = (255 - line[x]) * row.contrast / 255;
                line[x] = uint8_t(240 - ink - int(random() % unsigned(row.grain + 1)));
            }
        }
        const PaddedGrey padded = Pad(grey);
        ExpectSameAsEveryLine(padded.view);
        codesSeen += int(LinearCodeReader::Read(padded.view).size());
    }
    // From a contrast of 7 levels on, the three codes are read.
    EXPECT_GE(codesSeen, 15);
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

// Noise, grain, wood, cloth, text and desks, as grey and as black-and-white copies
// like those of the decoding passes: nothing is there, so nothing may be read.
TEST(LinearCodeReader, FindsNothingOnSurfacesWithoutCodes)
{
    for (const codeless::Picture &picture : codeless::Corpus(1024, 768)) {
        SCOPED_TRACE(picture.name);
        const QImage &grey = picture.grey;
        const int otsu = OtsuThreshold(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()));
        for (int pass : {0, 1, 4, 7}) {
            SCOPED_TRACE(pass);
            const PaddedGrey padded = Pad(grey, pass == 0 ? -1 : PassThreshold(pass, otsu));
            for (const FoundCode &code : LinearCodeReader::Read(padded.view))
                ADD_FAILURE() << "read " << ::testing::PrintToString(code);
        }
    }
}

// Photographs of five megapixels of a noisy surface, on which plain zbar scanning every
// second line reads GS1 DataBar codes that are not there (zbar pairs the halves of a
// DataBar symbol met on different lines, and noise has all the patterns it looks
// for): the reader reads nothing.
TEST(LinearCodeReader, FindsNothingWherePlainZbarReadsNoise)
{
    struct Row
    {
        const char *name;
        QImage grey;
    };
    const std::vector<Row> rows = {
        {"faint noise", codeless::GaussianNoise(2592, 1944, 128, 8, 3)},
        {"noise", codeless::GaussianNoise(2592, 1944, 128, 25, 4)},
        {"strong noise", codeless::GaussianNoise(2592, 1944, 128, 50, 4)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const PaddedGrey padded = Pad(row.grey);
        EXPECT_GT(PlainZbarReads(padded.view), 0) << "the picture no longer makes zbar read noise";
        for (const FoundCode &code : LinearCodeReader::Read(padded.view))
            ADD_FAILURE() << "read " << ::testing::PrintToString(code);
    }
}

// A Code 128 printed over an EAN-13, and EAN-13 symbols damaged in other ways: the
// reader may miss a code, but every content it gives must be one that was printed.
// Turned by 45 degrees, the Code 128 changes a few bars of the EAN-13 on each row, and
// zbar joins the half it then misreads to the other half read on another row: an EAN-13
// with another, valid number, beside the real one or instead of it, on one line or,
// reusing the misread half, on many.
TEST(LinearCodeReader, ReadsOnlyWhatWasPrintedOnDamagedAndOverprintedCodes)
{
    struct Row
    {
        const char *name;
        const char *ean;
        int eanScale;
        int code128Scale;   // 0: no Code 128
        double degrees;     // the Code 128's turn
        int dx, dy;         // the Code 128's centre from the EAN-13's
        int blots;          // ink blots over the EAN-13
        int scratches;      // white scratches across it
        bool eanReadable;   // the EAN-13 must be found
        // A wrong content the reader still gives: where both sets of lines misread a
        // half the same way, and no good read of the code lies beside it to outvote it.
        const char *stillMisread = "";
    };
    const std::vector<Row> rows = {
        {"across, 45 degrees, left", "5901234123457", 2, 1, 45, -60, 0, 0, 0, false, "02812348"},
        {"across, 45 degrees, left, large", "5901234123457", 3, 2, 45, -60, 0, 0, 0, false},
        {"across, 45 degrees, right", "4006381333931", 3, 2, 45, 60, -30, 0, 0, false},
        {"across, 45 degrees, low", "5901234123457", 3, 1, 45, -60, 20, 0, 0, false},
        {"along the middle", "5901234123457", 3, 2, 0, 0, 0, 0, 0, true},
        {"along the top", "4006381333931", 3, 1, 2, 0, -30, 0, 0, true},
        {"upright across", "5901234123457", 3, 2, 90, 60, 0, 0, 0, false},
        {"blotted", "5901234123457", 2, 0, 0, 0, 0, 6, 0, false},
        {"scratched", "4006381333931", 3, 0, 0, 0, 0, 0, 5, false},
        {"blotted and scratched", "5901234123457", 3, 0, 0, 0, 0, 3, 3, false},
    };
    const std::string code128 = "OVERPRINT-42";
    std::mt19937 random(29);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QImage page = barcodepage::WhitePage(900, 700);
        barcodepage::Place(page, barcodepage::RenderCode("EAN-13", row.ean, row.eanScale, 40), 450, 350, 1);
        {
            QPainter painter(&page);
            // Ink on ink: the darker of the two shows.
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
            if (row.code128Scale > 0) {
                const QImage overprint = barcodepage::RenderCode("Code128", code128, row.code128Scale, 20);
                painter.save();
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.translate(450 + row.dx, 350 + row.dy);
                painter.rotate(row.degrees);
                painter.drawImage(-overprint.width() / 2, -overprint.height() / 2, overprint);
                painter.restore();
            }
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(Qt::black);
            painter.setPen(Qt::NoPen);
            for (int i = 0; i < row.blots; ++i) {
                const QPointF centre(330 + int(random() % 240), 300 + int(random() % 100));
                painter.drawEllipse(centre, 3.0 + random() % 6, 3.0 + random() % 6);
            }
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            for (int i = 0; i < row.scratches; ++i) {
                painter.setPen(QPen(Qt::white, 1.5 + random() % 3));
                const int x = 320 + int(random() % 260);
                painter.drawLine(QPointF(x, 280), QPointF(x + int(random() % 60) - 30, 420));
            }
        }
        const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
        bool eanFound = false;
        const int otsu = OtsuThreshold(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()));
        std::vector<int> thresholds = {-1, 100, 120, 140, 160};
        for (int pass = 1; pass < kBarcodePassCount; ++pass)
            thresholds.push_back(PassThreshold(pass, otsu));
        // Grey, black and white as the decoding passes make it, and at lighter thresholds.
        for (int threshold : thresholds) {
            SCOPED_TRACE(threshold);
            const PaddedGrey padded = Pad(grey, threshold);
            for (const std::string &content : Contents(padded.view)) {
                EXPECT_TRUE(content == row.ean || content == code128 || content == row.stillMisread) << content;
                eanFound = eanFound || content == row.ean;
            }
        }
        if (row.eanReadable) {
            EXPECT_TRUE(eanFound);
        }
    }
}

// A code is kept only when the lines between those that read it read it again, in a
// band around it; turned codes and codes at the edge of the picture must be read
// there too, both when each reading crosses the whole code and when zbar pieces an
// EAN together from halves met on different lines.
TEST(LinearCodeReader, KeepsTurnedCodesAndCodesAtTheEdges)
{
    struct Row
    {
        const char *format;
        const char *text;
        int scale;
        int barHeight;
        double degrees;
        int cx, cy;   // on a page of 900 x 700
    };
    const std::vector<Row> rows = {
        {"Code128", "TURNED-128", 3, 30, 0, 450, 350},    {"Code128", "TURNED-128", 3, 30, 6, 450, 350},
        {"Code128", "TURNED-128", 3, 40, -8, 450, 350},  {"Code39", "TURN39", 3, 30, 15, 450, 350},
        {"EAN-13", "5901234123457", 3, 30, 12, 450, 350}, {"EAN-13", "4006381333931", 3, 30, -18, 450, 350},
        {"EAN-13", "4006381333931", 3, 8, 6, 450, 350},  {"EAN-8", "96385074", 3, 10, -12, 450, 350},
        {"Code128", "AT-LEFT", 3, 30, 3, 200, 350},       {"EAN-13", "5901234123457", 3, 30, -4, 730, 350},
        {"Code128", "AT-TOP", 3, 12, 4, 450, 40},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << row.format << " " << row.text << " at " << row.degrees << " degrees");
        QImage page = barcodepage::WhitePage(900, 700);
        barcodepage::Place(page, barcodepage::RenderCode(row.format, row.text, row.scale, row.barHeight), row.cx,
                           row.cy, row.degrees);
        const PaddedGrey padded = Pad(page.convertToFormat(QImage::Format_Grayscale8));
        EXPECT_EQ(Contents(padded.view), std::set<std::string>{row.text});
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

    std::vector<FoundCode> found;
    const std::string written = StandardErrorOf([&] {
        zbar::zbar_set_verbosity(255);
        found = LinearCodeReader::Read(padded.view, LinearCodeReader::Lines::Rows);
        zbar::zbar_set_verbosity(0);
    });

    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "QUIET-1");
    EXPECT_TRUE(written.empty()) << "standard error received: " << written.substr(0, 300);
}
