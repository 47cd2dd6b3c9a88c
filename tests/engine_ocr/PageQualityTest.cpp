// How well photographed book pages read once laid flat: the tesseract command's
// character error rate on each flattened page against its rate on the same page printed
// flat, and the engine's own recognition of the photograph itself (what tervio-cli ocr
// and the program's text tab do) against the flat page.

#include "OcrLanguages.h"
#include "OcrRecognizer.h"
#include "OcrTestSupport.h"
#include "PageFlattener.h"
#include "PagePhotographs.h"
#include "PhotographReading.h"

#include "common/TestSupport.h"
#include "core/PixelBuffer.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstring>
#include <ostream>

using pagephotos::Scene;
using pagephotos::Script;

namespace {

// Compose and Print both get this size, so the text is laid out for the same glyphs that are then
// printed.
constexpr int kTextSize = 30;

// Rows are copied one at a time because QImage pads its scan lines to four bytes: 1001 pixels are
// 3003 bytes of colour in a line of 3004.
QString SavePng(const cv::Mat &rgb, const QString &name)
{
    QImage image(rgb.cols, rgb.rows, QImage::Format_RGB888);
    for (int y = 0; y < rgb.rows; ++y)
        std::memcpy(image.scanLine(y), rgb.ptr(y), size_t(rgb.cols) * 3);
    // QImage counts dots per metre: 300 per inch over 0.0254 metres gives 11811, so the tesseract
    // command reads the page as 300 DPI.
    image.setDotsPerMeterX(int(300 / 0.0254));
    image.setDotsPerMeterY(int(300 / 0.0254));
    const QString path = QDir(testsupport::SandboxRoot()).filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

// The engine's counterpart of SavePng: the same pixels and the same 300 DPI, handed over in
// memory. The Mat has to hold three bytes per pixel, since each row is copied as cols * 3 bytes.
core::PixelBuffer BufferOf(const cv::Mat &rgb)
{
    core::PixelBuffer buffer = core::PixelBuffer::Allocate(rgb.cols, rgb.rows, core::PixelFormat::Rgb888);
    for (int y = 0; y < rgb.rows; ++y)
        std::memcpy(buffer.Row(y), rgb.ptr(y), size_t(rgb.cols) * 3);
    buffer.dpiX = buffer.dpiY = 300;
    return buffer;
}

const char *Code(Script script)
{
    return script == Script::Chinese ? "chi_sim" : "eng";
}

// One photographed scene. The paragraph picks where the text begins and also feeds the scene's
// seed, so changing it changes both the words and the photograph's seed.
struct Case
{
    const char *name;
    Script script;
    bool spread;
    double rise, degrees;
    bool spineOnLeft;
    int paragraph;
};

const Case kCases[] = {
    {"English page, spine right, turned 3 degrees", Script::Latin, false, 0.2, 3, false, 0},
    {"English page, spine left, turned -5 degrees", Script::Latin, false, 0.2, -5, true, 4},
    {"Chinese page, spine right, turned 4 degrees", Script::Chinese, false, 0.2, 4, false, 0},
    {"Chinese page, spine left, turned -3 degrees", Script::Chinese, false, 0.15, -3, true, 3},
    {"English spread, turned 2 degrees", Script::Latin, true, 0.18, 2, false, 1},
    {"Chinese spread, turned -4 degrees", Script::Chinese, true, 0.18, -4, false, 2},
};

// GoogleTest finds this overload through the type's namespace and shows the case's name in
// failures instead of its raw bytes.
void PrintTo(const Case &row, std::ostream *out)
{
    *out << row.name;
}

struct Photographed
{
    std::vector<pagephotos::PageText> texts;
    std::vector<cv::Mat> flatAtCameraScale; // each page as printed, at the size the camera sees it
    cv::Mat photo;
};

// Prints the page or pages of a case and photographs them, keeping the true text and a flat print
// of each as the yardstick. The three vectors and the photograph belong together: index 0 is the
// first page, and index 1 exists for a spread alone.
Photographed Take(const Case &row)
{
    Photographed result;
    Scene scene;
    const cv::Size size = row.spread ? cv::Size(800, 1120) : cv::Size(1000, 1400);
    if (row.spread) {
        scene.frame = {2200, 1500};
        scene.pageScale = 1.0;
        scene.curl = 0.45;
    }
    scene.rise = row.rise;
    scene.degrees = row.degrees;
    scene.spineOnLeft = row.spineOnLeft;
    // The seed follows from the case, so paragraph 4 gives 11 on every run.
    scene.seed = unsigned(row.paragraph + 7);
    std::vector<cv::Mat> printed;
    for (int p = 0; p < (row.spread ? 2 : 1); ++p) {
        // The second page of a spread begins three paragraphs further on, so paragraph 1 gives
        // pages from 1 and 4 and the two pages start with different text.
        result.texts.push_back(pagephotos::Compose(row.script, row.paragraph + 3 * p, size, kTextSize));
        printed.push_back(pagephotos::Print(result.texts.back(), size, kTextSize));
        cv::Mat flat;
        // Shrinking the flat print by the scene's page scale keeps the comparison fair: both
        // versions have about as many pixels per letter, and the difference left is what the
        // photograph and its flattening add.
        cv::resize(printed.back(), flat, {}, scene.pageScale, scene.pageScale, cv::INTER_AREA);
        result.flatAtCameraScale.push_back(flat);
    }
    result.photo = pagephotos::Photograph(printed, scene);
    return result;
}

} // namespace

class PageQuality : public testing::TestWithParam<Case>
{
};

TEST_P(PageQuality, FlattenedPagesReadAsWellAsThePagesPrintedFlat)
{
    if (!ocrtest::HasProgram(QStringLiteral("tesseract")))
        GTEST_SKIP() << "the tesseract command is not installed";
    // One page at a time: Tesseract's own threads would only compete for the cores.
    qputenv("OMP_THREAD_LIMIT", "1");
    const Case &row = GetParam();
    const Photographed taken = Take(row);
    const PageResult result = PageFlattener::Flatten(
        taken.photo, row.spread ? PageFlattener::Spread::Split : PageFlattener::Spread::Single);
    // The loop below indexes the flattened pages by the number of printed ones, so both the
    // outcome and the count have to hold before it starts.
    ASSERT_EQ(result.outcome, PageOutcome::Pages) << result.Reason();
    ASSERT_EQ(result.pages.size(), taken.texts.size());
    for (size_t p = 0; p < taken.texts.size(); ++p) {
        SCOPED_TRACE(p == 0 ? "first page" : "second page");
        const std::string truth = taken.texts[p].Squeezed();
        const QString flatPath = SavePng(taken.flatAtCameraScale[p], QStringLiteral("flat-%1.png").arg(p));
        const QString flattenedPath = SavePng(result.pages[p].pixels, QStringLiteral("flattened-%1.png").arg(p));
        const double flat = pagephotos::CharacterErrorRate(
            ocrtest::TesseractCommandText(flatPath, QString::fromLatin1(Code(row.script))).toStdString(), truth);
        const double flattened = pagephotos::CharacterErrorRate(
            ocrtest::TesseractCommandText(flattenedPath, QString::fromLatin1(Code(row.script))).toStdString(), truth);
        std::printf("character error rate, tesseract command: %s, page %zu: flat %.3f, flattened %.3f\n", row.name,
            p + 1, flat, flattened);
        // The margin is absolute, not a share: a flat page with a rate of 0.010 allows up to 0.040
        // for the flattened one.
        EXPECT_LE(flattened, flat + 0.03);
    }
}

TEST_P(PageQuality, RecognitionOfThePhotographReadsAsWellAsTheFlatPage)
{
    const Case &row = GetParam();
    const std::string folder = TessdataFolder();
    if (InstalledTesseractLanguages(folder, Code(row.script)).empty())
        GTEST_SKIP() << Code(row.script) << " is not installed";
    OcrRecognizer recognizer;
    const std::atomic<bool> never {false};
    ASSERT_TRUE(recognizer.Start(folder, Code(row.script)));
    const Photographed taken = Take(row);
    std::string truth, flatText;
    // Truth and flat text are joined in the same page order, so a spread is measured as one long
    // text, just as the single photograph of it is read.
    for (size_t p = 0; p < taken.texts.size(); ++p) {
        truth += taken.texts[p].Squeezed();
        flatText += recognizer.Recognize(BufferOf(taken.flatAtCameraScale[p]), never).value_or("");
    }
    std::vector<OcrWord> words;
    const std::string photoText = RecognizePicture(recognizer, BufferOf(taken.photo), never, &words).value_or("");
    const double flat = pagephotos::CharacterErrorRate(flatText, truth);
    const double photo = pagephotos::CharacterErrorRate(photoText, truth);
    std::printf("character error rate, engine: %s: flat %.3f, photograph %.3f\n", row.name, flat, photo);
    // For a spread the left page's text comes first, then the right page's.
    EXPECT_LE(photo, flat + 0.04);
    // The words lie on the photograph, inside it.
    ASSERT_FALSE(words.empty());
    // The boxes are compared with the size of the photograph, not of a flattened page, so boxes
    // left in a flattened page's coordinates could fall outside these limits.
    for (const OcrWord &word : words) {
        EXPECT_GE(word.left, 0);
        EXPECT_LE(word.right, taken.photo.cols);
        EXPECT_LE(word.bottom, taken.photo.rows);
        EXPECT_LE(word.left, word.right);
    }
}

// Test names may hold only letters, digits and underscores, while the cases' names have spaces and
// commas, so the index serves as the name.
INSTANTIATE_TEST_SUITE_P(Pages, PageQuality, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<Case> &info) { return std::to_string(info.index); });

// Being inside the picture does not prove a box is in the right place, so this test looks for dark
// print under each one. It uses the first case, a single English page curved and turned by 3
// degrees.
TEST(PageQuality, WordsOfAPhotographedPageLieOverTheirInk)
{
    OcrRecognizer recognizer;
    const std::atomic<bool> never {false};
    ASSERT_TRUE(recognizer.Start(TessdataFolder(), "eng"));
    const Photographed taken = Take(kCases[0]);
    std::vector<OcrWord> words;
    ASSERT_TRUE(RecognizePicture(recognizer, BufferOf(taken.photo), never, &words).has_value());
    // With more than 50 words, a few stray boxes cannot decide the share asked for below.
    ASSERT_GT(words.size(), 50u);
    cv::Mat grey;
    cv::cvtColor(taken.photo, grey, cv::COLOR_RGB2GRAY);
    int overInk = 0;
    for (const OcrWord &word : words) {
        // A box without width or height is widened to one pixel, and the intersection cuts off
        // what reaches past the border, since a cv::Mat region outside the picture throws.
        const cv::Rect box(
            word.left, word.top, std::max(1, word.right - word.left), std::max(1, word.bottom - word.top));
        double darkest = 255;
        cv::minMaxLoc(grey(box & cv::Rect(0, 0, grey.cols, grey.rows)), &darkest);
        overInk += darkest < 100;
    }
    // Integer arithmetic rounds the demand down: of 101 words, 95 have to cover a pixel darker
    // than 100.
    EXPECT_GE(overInk, int(words.size()) * 95 / 100);
}
