// Tesseract's orientation detection, asked about pages whose print alone does not say
// which way up they lie.

#include "OcrLanguages.h"
#include "PageOrientation.h"
#include "PagePhotographs.h"
#include "ScriptOrientation.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <string>

using pagephotos::Script;
namespace po = pageorientation;

namespace {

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
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(turns);
        const cv::Mat turned = po::Turned(page, turns);
        const std::optional<int> back = detection.QuarterTurns(turned);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, (4 - turns) % 4);
        // A page lying sideways is turned upright; upside down, its lines run across
        // and nothing tells: it is left as it lies.
        EXPECT_EQ(UprightTurns(turned, detection), turns % 2 != 0 ? (4 - turns) % 4 : 0);
    }
}

TEST(ScriptOrientation, NothingToReadGivesNoAnswer)
{
    if (!HaveDetectionData())
        GTEST_SKIP() << "tesseract-ocr-osd is needed (scripts/setup installs it)";
    ScriptOrientation detection;
    cv::Mat noise(600, 400, CV_8UC1);
    cv::randu(noise, 0, 255);
    for (const cv::Mat &picture : {cv::Mat(600, 400, CV_8UC1, cv::Scalar(240)), noise, cv::Mat(), cv::Mat(2, 2, CV_8UC3)}) {
        const std::optional<int> answer = detection.QuarterTurns(picture);
        EXPECT_TRUE(!answer || *answer == 0);
    }

}

} // namespace
