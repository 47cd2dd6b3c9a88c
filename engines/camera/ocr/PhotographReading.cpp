#include "PhotographReading.h"

#include "PageFlattener.h"
#include "PageOrientation.h"
#include "ScriptOrientation.h"

#include "core/PixelBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace {

// The page as a picture Tesseract takes, with the photograph's resolution.
core::PixelBuffer BufferOf(const cv::Mat &pixels, const core::PixelBuffer &photo)
{
    core::PixelBuffer buffer = core::PixelBuffer::Allocate(
        pixels.cols, pixels.rows, pixels.channels() == 1 ? core::PixelFormat::Grey8 : core::PixelFormat::Rgb888);
    if (buffer.IsNull())
        return buffer;
    const size_t rowBytes = size_t(pixels.cols) * size_t(pixels.channels());
    for (int y = 0; y < pixels.rows; ++y)
        std::memcpy(buffer.Row(y), pixels.ptr(y), rowBytes);
    buffer.dpiX = photo.dpiX;
    buffer.dpiY = photo.dpiY;
    return buffer;
}

// The box around a word's corners once they are taken back by `back`, clamped to the
// picture.
void BoxBack(OcrWord &word, const core::PixelBuffer &picture, const std::function<cv::Point2f(cv::Point2f)> &back)
{
    const cv::Point2f corners[4] = {
        back({float(word.left), float(word.top)}),
        back({float(word.right), float(word.top)}),
        back({float(word.right), float(word.bottom)}),
        back({float(word.left), float(word.bottom)}),
    };
    float left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const cv::Point2f &c : corners) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    word.left = std::clamp(int(std::floor(left)), 0, picture.Width());
    word.top = std::clamp(int(std::floor(top)), 0, picture.Height());
    word.right = std::clamp(int(std::ceil(right)), word.left, picture.Width());
    word.bottom = std::clamp(int(std::ceil(bottom)), word.top, picture.Height());
}

// Recognises the picture turned by `turns` quarter turns as it is (no page to lay flat),
// its words taken back onto the picture as given.
std::optional<std::string> RecognizeTurned(OcrRecognizer &recognizer, const core::PixelBuffer &picture,
    const cv::Mat &turned, int turns, const std::atomic<bool> &cancel, std::vector<OcrWord> *words)
{
    if (turns == 0)
        return recognizer.Recognize(picture, cancel, words);
    core::PixelBuffer buffer = BufferOf(turned, picture);
    if (turns % 2 != 0)
        std::swap(buffer.dpiX, buffer.dpiY);
    if (buffer.IsNull())
        return recognizer.Recognize(picture, cancel, words);
    const std::optional<std::string> text = recognizer.Recognize(buffer, cancel, words);
    if (text && words) {
        const cv::Size size(picture.Width(), picture.Height());
        for (OcrWord &word : *words)
            BoxBack(word, picture, [&](cv::Point2f p) { return pageorientation::UnturnedPoint(p, size, turns); });
    }
    return text;
}

} // namespace

std::optional<std::string> RecognizePicture(OcrRecognizer &recognizer, const core::PixelBuffer &picture,
    const std::atomic<bool> &cancel, std::vector<OcrWord> *words)
{
    if (words)
        words->clear();
    const core::PixelFormat format = picture.IsNull() ? core::PixelFormat::Argb32 : picture.Format();
    if (format != core::PixelFormat::Grey8 && format != core::PixelFormat::Rgb888)
        return recognizer.Recognize(picture, cancel, words);
    // OpenCV only reads the picture.
    const cv::Mat given(picture.Height(), picture.Width(), format == core::PixelFormat::Grey8 ? CV_8UC1 : CV_8UC3,
        const_cast<uint8_t *>(picture.View().pixels), picture.Stride());
    // A page lying sideways or upside down is read turned upright; its words are still
    // placed over the picture as given.
    ScriptOrientation detection;
    const int turns = UprightTurns(given, detection);
    const cv::Mat photo = pageorientation::Turned(given, turns);
    PageResult pages = PageFlattener::Flatten(photo, PageFlattener::Spread::Detect);
    if (pages.outcome != PageOutcome::Pages || pages.pages.empty() || cancel.load())
        return RecognizeTurned(recognizer, picture, photo, turns, cancel, words);

    std::string text;
    for (const FlatPage &page : pages.pages) {
        core::PixelBuffer flat = BufferOf(page.pixels, picture);
        if (turns % 2 != 0)
            std::swap(flat.dpiX, flat.dpiY);
        if (flat.IsNull())
            return RecognizeTurned(recognizer, picture, photo, turns, cancel, words);
        std::vector<OcrWord> pageWords;
        const std::optional<std::string> pageText = recognizer.Recognize(flat, cancel, words ? &pageWords : nullptr);
        if (!pageText)
            return std::nullopt;
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        text += *pageText;
        if (!words)
            continue;
        // Each word back onto the photograph as given: the box around its corners as
        // they lie there.
        const cv::Size size(picture.Width(), picture.Height());
        for (OcrWord &word : pageWords) {
            BoxBack(word, picture,
                [&](cv::Point2f p) { return pageorientation::UnturnedPoint(page.PhotoPoint(p), size, turns); });
            words->push_back(std::move(word));
        }
    }
    return text;
}
