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

// What a reading of the picture gave: its text (nothing when cancelled), its words on
// the picture as given, and how sure Tesseract was of them.
struct Reading
{
    std::optional<std::string> text;
    std::vector<OcrWord> words;
    double confidence = 0;
};

// Reads the picture turned by `turns` quarter turns as it is (no page to lay flat).
Reading ReadAsItIs(OcrRecognizer &recognizer, const core::PixelBuffer &picture, const cv::Mat &turned, int turns,
    const std::atomic<bool> &cancel, bool wantWords)
{
    Reading reading;
    core::PixelBuffer buffer;
    if (turns != 0) {
        buffer = BufferOf(turned, picture);
        if (turns % 2 != 0)
            std::swap(buffer.dpiX, buffer.dpiY);
    }
    if (buffer.IsNull())
        turns = 0;
    reading.text = recognizer.Recognize(turns == 0 ? picture : buffer, cancel, wantWords ? &reading.words : nullptr);
    reading.confidence = recognizer.LastConfidence();
    const cv::Size size(picture.Width(), picture.Height());
    for (OcrWord &word : reading.words)
        BoxBack(word, picture, [&](cv::Point2f p) { return pageorientation::UnturnedPoint(p, size, turns); });
    return reading;
}

// Reads the picture turned by `turns` quarter turns: the pages found on it laid flat,
// or the picture as it is when it holds no page.
Reading ReadTurned(OcrRecognizer &recognizer, const core::PixelBuffer &picture, const cv::Mat &given, int turns,
    const std::atomic<bool> &cancel, bool wantWords)
{
    const cv::Mat photo = pageorientation::Turned(given, turns);
    PageResult pages = PageFlattener::Flatten(photo, PageFlattener::Spread::Detect);
    if (pages.outcome != PageOutcome::Pages || pages.pages.empty() || cancel.load())
        return ReadAsItIs(recognizer, picture, photo, turns, cancel, wantWords);

    Reading reading;
    std::string text;
    double confidence = 0;
    for (const FlatPage &page : pages.pages) {
        core::PixelBuffer flat = BufferOf(page.pixels, picture);
        if (turns % 2 != 0)
            std::swap(flat.dpiX, flat.dpiY);
        if (flat.IsNull())
            return ReadAsItIs(recognizer, picture, photo, turns, cancel, wantWords);
        std::vector<OcrWord> pageWords;
        const std::optional<std::string> pageText
            = recognizer.Recognize(flat, cancel, wantWords ? &pageWords : nullptr);
        if (!pageText)
            return reading;
        confidence += recognizer.LastConfidence();
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        text += *pageText;
        // Each word back onto the photograph as given: the box around its corners as
        // they lie there.
        const cv::Size size(picture.Width(), picture.Height());
        for (OcrWord &word : pageWords) {
            BoxBack(word, picture,
                [&](cv::Point2f p) { return pageorientation::UnturnedPoint(page.PhotoPoint(p), size, turns); });
            reading.words.push_back(std::move(word));
        }
    }
    reading.text = std::move(text);
    reading.confidence = confidence / double(pages.pages.size());
    return reading;
}

// A reading this unsure of its words, of print that did not tell which way up it
// stands, is tried again the way Tesseract's orientation detection says, if that is
// another way, and the surer reading is kept.
constexpr double kDoubtfulConfidence = 60;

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
    // placed over the picture as given. Which way up: the print's own measure; for print
    // lying sideways that does not tell, Tesseract's orientation detection.
    ScriptOrientation detection;
    const pageorientation::Uprighting measured = pageorientation::Measure(given);
    int turns = measured.quarterTurns;
    if (!measured.decided && measured.lines == pageorientation::Lines::UpAndDown)
        turns = detection.QuarterTurns(given).value_or(0);
    Reading reading = ReadTurned(recognizer, picture, given, turns, cancel, words != nullptr);
    // Print whose lines run across but whose letters do not tell which way up (Chinese,
    // Japanese, Korean) may lie upside down: a reading that doubts its words says so, and
    // only then is the detection asked, so that an upright page costs nothing more.
    if (reading.text && !measured.decided && measured.lines == pageorientation::Lines::Across
        && reading.confidence < kDoubtfulConfidence && !cancel.load()) {
        const std::optional<int> other = detection.QuarterTurns(given);
        if (other && *other != turns) {
            Reading again = ReadTurned(recognizer, picture, given, *other, cancel, words != nullptr);
            if (!again.text)
                return std::nullopt;
            if (again.confidence > reading.confidence)
                reading = std::move(again);
        }
    }
    if (!reading.text)
        return std::nullopt;
    if (words)
        *words = std::move(reading.words);
    return reading.text;
}
