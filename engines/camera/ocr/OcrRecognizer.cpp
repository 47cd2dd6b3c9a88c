#include "OcrRecognizer.h"

#include "OcrLanguages.h"
#include "TesseractSetup.h"

#include "core/PixelBuffer.h"
#include "core/PixelConversion.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <dlfcn.h>
#include <sched.h>
#include <cmath>
#include <vector>

namespace {

// Pictures beyond these sizes are scaled down before recognition: Tesseract keeps
// several full-size copies of the page (colour, grey, binary), which for a
// 20000 x 20000 picture would take gigabytes, and it refuses sides over 32767.
constexpr double kMaxPixels = 100e6;
constexpr int kMaxSide = 16384;

// Tesseract asks OpenMP for four threads in its recognition loops, whatever the machine
// has; on two cores they spin against each other and against the rest of the program
// (three times slower). With dynamic adjustment the runtime gives no more threads than
// there are idle cores. The adjustment is not free: the runtime asks the system for the
// load and the usable cores at every parallel loop, two system calls each time, and a page
// runs some hundred thousand loops (a tenth of the page's time, on the thread that
// recognises). So it is turned on only where Tesseract's threads and the program's
// window do not fit on the cores the program may use; elsewhere they always fit and the
// adjustment would only cost. Set per thread, for the thread that recognises; looked up at
// run time because the runtime comes with Tesseract, not with us.
constexpr int kTesseractThreads = 4;

bool TesseractThreadsFit()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) != 0)
        return false;
    return CPU_COUNT(&cores) > kTesseractThreads; // one core left for the window
}

void AdjustOpenMpThreadsToIdleCores()
{
    using SetDynamic = void (*)(int);
    static const auto setDynamic = []() -> SetDynamic {
        if (TesseractThreadsFit())
            return nullptr;
        // Already loaded with Tesseract; this only finds it, in whatever scope it was loaded.
        void *runtime = ::dlopen("libgomp.so.1", RTLD_LAZY | RTLD_NOLOAD);
        return reinterpret_cast<SetDynamic>(runtime ? ::dlsym(runtime, "omp_set_dynamic") : nullptr);
    }();
    if (setDynamic)
        setDynamic(1);
}

bool CancelRequested(void *flag, int /*words*/)
{
    return static_cast<const std::atomic<bool> *>(flag)->load(std::memory_order_relaxed);
}

// The picture as Tesseract takes it: 8-bit grey for grey pictures, RGB otherwise,
// transparency laid over white (as Tesseract does for files it reads itself). Grey and
// RGB pictures are taken as they are (a null `converted`); the others are converted.
core::PixelView TesseractInput(const core::PixelView &picture, core::PixelBuffer &converted)
{
    switch (picture.format) {
    case core::PixelFormat::Grey8:
    case core::PixelFormat::Rgb888:
        return picture;
    case core::PixelFormat::Indexed8:
        converted = core::IsGreyPicture(picture) ? core::ConvertToGrey(picture) : core::ConvertToRgb(picture);
        break;
    case core::PixelFormat::Argb32:
        converted = core::FlattenOnWhite(picture, 127);
        break;
    }
    return converted.View();
}

// The input scaled by factor (< 1) with area averaging; null when the memory is not
// there.
core::PixelBuffer ScaledDown(const core::PixelView &input, double factor)
{
    const int width = std::max(1, int(input.width * factor));
    const int height = std::max(1, int(input.height * factor));
    core::PixelBuffer scaled = core::PixelBuffer::Allocate(width, height, input.format);
    if (scaled.IsNull())
        return scaled;
    const int type = input.format == core::PixelFormat::Grey8 ? CV_8UC1 : CV_8UC3;
    // OpenCV only reads the source.
    const cv::Mat from(input.height, input.width, type, const_cast<uint8_t *>(input.pixels), input.stride);
    cv::Mat to(height, width, type, scaled.Pixels(), scaled.Stride());
    try {
        cv::resize(from, to, to.size(), 0, 0, cv::INTER_AREA);
    } catch (const cv::Exception &) {
        return {};
    }
    return scaled;
}

} // namespace

OcrRecognizer::OcrRecognizer() = default;

OcrRecognizer::~OcrRecognizer()
{
    const ThreadCLocale cLocale;
    if (m_api)
        m_api->End();
}

bool OcrRecognizer::Start(const std::string &folder, const std::string &languages)
{
    AdjustOpenMpThreadsToIdleCores();
    QuietenImageLibrary();
    if (m_api && folder == m_folder && languages == m_languages)
        return true;
    const ThreadCLocale cLocale;
    if (m_api)
        m_api->End();
    m_api = std::make_unique<tesseract::TessBaseAPI>();
    m_folder = folder;
    m_languages.clear();
    // Tesseract's notes ("Estimating resolution as ...") would end up on the
    // program's standard error; they carry nothing for the user.
    const std::vector<std::string> names {"debug_file"};
    const std::vector<std::string> values {"/dev/null"};
    if (languages.empty()
        || m_api->Init(folder.c_str(), languages.c_str(), tesseract::OEM_DEFAULT, nullptr, 0, &names, &values, false)
            != 0) {
        m_api.reset();
        return false;
    }
    // The command's default; the library's own default is a single block of text.
    m_api->SetPageSegMode(tesseract::PSM_AUTO);
    m_languages = languages;
    return true;
}

std::optional<std::string> OcrRecognizer::Recognize(const core::PixelBuffer &picture, const std::atomic<bool> &cancel,
                                                    std::vector<OcrWord> *words)
{
    if (words)
        words->clear();
    m_lastConfidence = 0;
    if (!m_api || picture.IsNull())
        return std::string();

    const ThreadCLocale cLocale;
    core::PixelBuffer converted;
    core::PixelView input = TesseractInput(picture.View(), converted);
    int dpi = picture.dpiY;
    const double pixels = double(picture.Width()) * double(picture.Height());
    const int side = std::max(picture.Width(), picture.Height());
    const double factor = std::min({1.0, std::sqrt(kMaxPixels / pixels), double(kMaxSide) / side});
    core::PixelBuffer scaled;
    if (factor < 1.0 && !input.IsNull()) {
        scaled = ScaledDown(input, factor);
        input = scaled.View();
        dpi = std::max(1, int(std::lround(picture.dpiY * factor)));
    }
    if (input.IsNull() || cancel.load())
        return cancel.load() ? std::nullopt : std::optional<std::string>(std::string());
    const int bytesPerPixel = input.format == core::PixelFormat::Grey8 ? 1 : 3;
    m_api->SetImage(input.pixels, input.width, input.height, bytesPerPixel, int(input.stride));
    m_api->SetSourceResolution(dpi);

    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &CancelRequested;
    monitor.cancel_this = const_cast<std::atomic<bool> *>(&cancel);
    const int status = m_api->Recognize(&monitor);
    if (cancel.load()) {
        m_api->Clear();
        return std::nullopt;
    }
    std::string text;
    if (status == 0) {
        const std::unique_ptr<char[]> utf8(m_api->GetUTF8Text());
        if (utf8)
            text = utf8.get();
        if (words)
            CollectWords(factor, *words);
        m_lastConfidence = m_api->MeanTextConf();
    }
    m_api->Clear();
    return text;
}

void OcrRecognizer::CollectWords(double factor, std::vector<OcrWord> &words)
{
    const std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    if (!it)
        return;
    const auto back = [factor](int value) { return int(std::lround(value / factor)); };
    // A word spans its own width and its line's height, so that the words of a line
    // share one baseline and size, as text does in a document.
    int lineTop = 0, lineBottom = 0;
    do {
        if (it->Empty(tesseract::RIL_WORD))
            continue;
        int left = 0, top = 0, right = 0, bottom = 0;
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)
            && !it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &lineTop, &right, &lineBottom))
            lineTop = lineBottom = 0;
        const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
        if (!text || text[0] == 0 || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
            continue;
        if (lineBottom > lineTop && top >= lineTop - 1 && bottom <= lineBottom + 1) {
            top = lineTop;
            bottom = lineBottom;
        }
        words.push_back({back(left), back(top), back(right), back(bottom), text.get()});
    } while (it->Next(tesseract::RIL_WORD));
}

bool OcrRecognizer::AnyLanguageInstalled()
{
    const std::string folder = TessdataFolder();
    for (const OcrLanguage &language : kOcrLanguages) {
        for (const std::string &code : InstalledTesseractLanguages(folder, language.tesseract)) {
            if (LooksLikeTrainedData(folder + code + ".traineddata"))
                return true;
        }
    }
    return false;
}
