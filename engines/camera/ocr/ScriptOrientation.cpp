#include "ScriptOrientation.h"

#include "OcrLanguages.h"
#include "PageOrientation.h"
#include "TesseractSetup.h"

#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The detection's answer is believed from this confidence on (its answers on pages of
// print run from 7 to 30, on pictures without print below 1).
constexpr float kMinConfidence = 4.0f;

} // namespace

ScriptOrientation::ScriptOrientation() = default;

ScriptOrientation::~ScriptOrientation()
{
    const ThreadCLocale cLocale;
    if (m_api)
        m_api->End();
}

std::optional<int> ScriptOrientation::QuarterTurns(const cv::Mat &picture)
{
    if (m_unavailable || picture.empty() || (picture.type() != CV_8UC1 && picture.type() != CV_8UC3))
        return std::nullopt;
    QuietenImageLibrary();
    const ThreadCLocale cLocale;
    if (!m_api) {
        m_api = std::make_unique<tesseract::TessBaseAPI>();
        const std::vector<std::string> names {"debug_file"};
        const std::vector<std::string> values {"/dev/null"};
        // The detection's data is a model of the older engine.
        if (m_api->Init(TessdataFolder().c_str(), "osd", tesseract::OEM_TESSERACT_ONLY, nullptr, 0, &names, &values,
                false)
            != 0) {
            m_api.reset();
            m_unavailable = true;
            return std::nullopt;
        }
        m_api->SetPageSegMode(tesseract::PSM_OSD_ONLY);
    }
    cv::Mat grey = picture;
    if (picture.channels() == 3)
        cv::cvtColor(picture, grey, cv::COLOR_RGB2GRAY);
    double factor = 1;
    cv::Mat print = pageorientation::InkOf(grey, &factor);
    if (print.empty())
        return std::nullopt;
    cv::bitwise_not(print, print);
    m_api->SetImage(print.data, print.cols, print.rows, 1, int(print.step));
    // A page's print at the copy's size; the detection only needs its order of magnitude.
    m_api->SetSourceResolution(std::max(70, int(300 * factor)));
    int degrees = 0;
    float confidence = 0;
    const char *script = nullptr;
    float scriptConfidence = 0;
    const bool found = m_api->DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence);
    m_api->Clear();
    if (!found || confidence < kMinConfidence || degrees % 90 != 0)
        return std::nullopt;
    // Tesseract names the angle the page is turned by anticlockwise; turning it back is
    // as many quarter turns clockwise.
    const int turnedBy = ((degrees / 90) % 4 + 4) % 4;
    return (4 - turnedBy) % 4;
}

int UprightTurns(const cv::Mat &picture, ScriptOrientation &detection)
{
    const pageorientation::Uprighting measured = pageorientation::Measure(picture);
    if (measured.decided || measured.lines == pageorientation::Lines::Unclear)
        return measured.quarterTurns;
    return detection.QuarterTurns(picture).value_or(0);
}
