#pragma once

#include <opencv2/core.hpp>

#include <memory>
#include <optional>

namespace tesseract {
class TessBaseAPI;
}

// Tesseract's orientation and script detection, for the pages whose print alone does
// not say which way up they lie: lines running up and down in Chinese, Japanese or
// Korean print, which may be a page photographed sideways or a page written in columns.
// Tesseract knows the characters and tells the two apart. It costs about a second a
// page, so it is asked only when the print's own measure (PageOrientation) cannot
// decide. Its data is Debian's tesseract-ocr-osd; without it nothing is turned.
// Owned and used by one thread at a time; the model is loaded with the first question.
class ScriptOrientation
{
public:
    ScriptOrientation();
    ~ScriptOrientation();
    ScriptOrientation(const ScriptOrientation &) = delete;
    ScriptOrientation &operator=(const ScriptOrientation &) = delete;

    // Clockwise quarter turns that make the print of a grey or RGB picture upright;
    // nothing when Tesseract is not sure or cannot run. Tesseract is shown the picture's
    // ink alone, black on white (PageOrientation::InkOf): a photograph's dark desk and
    // shadows would hide the print from it.
    std::optional<int> QuarterTurns(const cv::Mat &picture);

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    bool m_unavailable = false;
};

// The clockwise quarter turns that make a page upright before it is cut out and written,
// with no reading afterwards to tell whether it was read the right way up: the print's
// own measure, and where its lines are seen but the print does not tell which way up,
// Tesseract's detection.
int UprightTurns(const cv::Mat &picture, ScriptOrientation &detection);
