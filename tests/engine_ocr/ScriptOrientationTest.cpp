// Tesseract's orientation detection, asked about pages whose print alone does not say
// which way up they lie.

#include "OcrLanguages.h"
#include "OcrRecognizer.h"
#include "PageOrientation.h"
#include "PagePhotographs.h"
#include "PhotographReading.h"
#include "ScriptOrientation.h"

#include "core/PixelBuffer.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

using pagephotos::Script;
namespace po = pageorientation;

namespace {

// The file name is appended without a separator, so TessdataFolder has to end with a slash.
bool HaveDetectionData()
{
    return QFileInfo::exists(QString::fromStdString(TessdataFolder() + "osd.traineddata"));
}

TEST(ScriptOrientation, ChinesePrintLyingAnyWayIsTurnedUpright)
{
    if (!HaveDetectionData())
        GTEST_SKIP() << "tesseract-ocr-osd is needed (scripts/setup installs it)";
    const cv::Size size(1240, 1754);
    const cv::Mat page = pagephotos::Print(pagephotos::Compose(Script::Chinese, 1, size, 32), size, 32);
    ScriptOrientation detection;
    // One detector answers for all four positions, so a state left over from one picture would
    // show up in the next.
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(turns);
        const cv::Mat turned = po::Turned(page, turns);
        const std::optional<int> back = detection.QuarterTurns(turned);
        ASSERT_TRUE(back.has_value());
        // The answer is the number of turns that undoes the given one: a page turned once needs 3
        // more, and the modulo makes 0 out of 4 for the page already upright.
        EXPECT_EQ(*back, (4 - turns) % 4);
        // The print's own measure cannot tell; with Tesseract's detection the page is
        // turned upright before it is cut out.
        EXPECT_FALSE(po::Measure(turned).decided);
        EXPECT_EQ(UprightTurns(turned, detection), (4 - turns) % 4);
    }
}

// Copies row by row, so neither side has to store its rows without gaps, and marks the picture as
// 300 DPI.
core::PixelBuffer BufferOf(const cv::Mat &rgb)
{
    core::PixelBuffer buffer = core::PixelBuffer::Allocate(rgb.cols, rgb.rows, core::PixelFormat::Rgb888);
    for (int y = 0; y < rgb.rows; ++y)
        std::memcpy(buffer.Row(y), rgb.ptr(y), size_t(rgb.cols) * 3);
    buffer.dpiX = buffer.dpiY = 300;
    return buffer;
}

TEST(ScriptOrientation, ChinesePrintUpsideDownOrSidewaysIsReadAsWellAsUpright)
{
    if (!HaveDetectionData() || !QFileInfo::exists(QString::fromStdString(TessdataFolder() + "chi_sim.traineddata")))
        GTEST_SKIP() << "tesseract-ocr-osd and tesseract-ocr-chi-sim are needed (scripts/setup installs them)";
    const cv::Size size(1240, 1754);
    const pagephotos::PageText text = pagephotos::Compose(Script::Chinese, 2, size, 34);
    const cv::Mat page = pagephotos::Print(text, size, 34);
    OcrRecognizer recognizer;
    ASSERT_TRUE(recognizer.Start(TessdataFolder(), "chi_sim"));
    const std::atomic<bool> never {false};
    const struct
    {
        const char *name;
        int turns;
    } rows[] = {{"upright", 0}, {"upside down", 2}, {"turned a quarter left", 3}};
    // The upright page is held to the same limit as the turned ones, so a failure there points at
    // the reading itself rather than at the turning.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<OcrWord> words;
        const std::optional<std::string> read
            = RecognizePicture(recognizer, BufferOf(po::Turned(page, row.turns)), never, &words);
        ASSERT_TRUE(read.has_value());
        const double rate = pagephotos::CharacterErrorRate(*read, text.Squeezed());
        std::printf("%s: character error rate %.3f\n", row.name, rate);
        EXPECT_LT(rate, 0.1);
        // The words lie on the picture as it was given.
        ASSERT_FALSE(words.empty());
        // A quarter turn swaps the sides: 1240 by 1754 becomes 1754 by 1240. Boxes left in the
        // upright page's coordinates could reach 1754 downwards and break the height limit.
        const cv::Size given = po::Turned(page, row.turns).size();
        for (const OcrWord &word : words) {
            EXPECT_LE(word.right, given.width);
            EXPECT_LE(word.bottom, given.height);
        }
    }
}

TEST(ScriptOrientation, NothingToReadGivesNoAnswer)
{
    if (!HaveDetectionData())
        GTEST_SKIP() << "tesseract-ocr-osd is needed (scripts/setup installs it)";
    ScriptOrientation detection;
    cv::Mat noise(600, 400, CV_8UC1);
    // The upper bound is excluded, so the noise runs from 0 to 254.
    cv::randu(noise, 0, 255);
    // An even grey sheet, noise, an empty Mat and a colour picture of 2 by 2 pixels: the detector
    // has to come through each without a crash.
    for (const cv::Mat &picture : {cv::Mat(600, 400, CV_8UC1, cv::Scalar(240)), noise, cv::Mat(), cv::Mat(2, 2, CV_8UC3)}) {
        const std::optional<int> answer = detection.QuarterTurns(picture);
        // Zero is accepted beside no answer because it leaves the picture as it lies; any other
        // number would turn a page without evidence.
        EXPECT_TRUE(!answer || *answer == 0);
    }

}

} // namespace
