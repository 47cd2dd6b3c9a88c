#include "OcrRecognizer.h"

#include "OcrLanguages.h"
#include "imagekit/Picture.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <QImage>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <locale.h>
#include <vector>

namespace {

// Pictures beyond these sizes are scaled down before recognition: Tesseract keeps
// several full-size copies of the page (colour, grey, binary), which for a
// 20000 x 20000 picture would take gigabytes, and it refuses sides over 32767.
constexpr double kMaxPixels = 100e6;
constexpr int kMaxSide = 16384;

// Tesseract reads its data and parameters with the C library's number parsing, which
// follows the locale; the program runs with the user's. The C locale is set for the
// calling thread only, for the duration of a Tesseract call.
class ThreadCLocale
{
public:
    ThreadCLocale()
    {
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
        if (c)
            m_previous = ::uselocale(c);
    }
    ~ThreadCLocale()
    {
        if (m_previous)
            ::uselocale(m_previous);
    }
    ThreadCLocale(const ThreadCLocale &) = delete;
    ThreadCLocale &operator=(const ThreadCLocale &) = delete;

private:
    locale_t m_previous = locale_t(0);
};

bool CancelRequested(void *flag, int /*words*/)
{
    return static_cast<const std::atomic<bool> *>(flag)->load(std::memory_order_relaxed);
}

// The picture as Tesseract takes it: 8-bit grey for grey pictures, RGB otherwise,
// transparency laid over white (as Tesseract does for files it reads itself).
QImage TesseractInput(const Picture &picture)
{
    const QImage &image = picture.View();
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB888:
        return image;
    case QImage::Format_Indexed8:
        return image.convertToFormat(picture.IsGrey() ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    default:
        break;
    }
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage rgb(argb.size(), QImage::Format_RGB888);
    if (rgb.isNull())
        return rgb;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *out = rgb.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(in[x]);
            const auto blend = [a](int c) { return uchar((c * a + 255 * (255 - a) + 127) / 255); };
            out[3 * x] = blend(qRed(in[x]));
            out[3 * x + 1] = blend(qGreen(in[x]));
            out[3 * x + 2] = blend(qBlue(in[x]));
        }
    }
    return rgb;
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

std::optional<std::string> OcrRecognizer::Recognize(const Picture &picture, const std::atomic<bool> &cancel)
{
    if (!m_api || !picture.IsValid())
        return std::string();

    Picture scaled;
    const Picture *source = &picture;
    const double pixels = double(picture.Width()) * double(picture.Height());
    const int side = std::max(picture.Width(), picture.Height());
    const double factor = std::min({1.0, std::sqrt(kMaxPixels / pixels), double(kMaxSide) / side});
    if (factor < 1.0) {
        scaled = picture;
        const int width = std::max(1, int(picture.Width() * factor));
        const int height = std::max(1, int(picture.Height() * factor));
        if (!scaled.Resample(width, height, ResampleMode::Smooth))
            return std::string();
        scaled.SetDpi(std::max(1, int(std::lround(picture.DpiX() * factor))),
            std::max(1, int(std::lround(picture.DpiY() * factor))));
        source = &scaled;
    }

    const ThreadCLocale cLocale;
    const QImage input = TesseractInput(*source);
    if (input.isNull() || cancel.load())
        return cancel.load() ? std::nullopt : std::optional<std::string>(std::string());
    const int bytesPerPixel = input.format() == QImage::Format_Grayscale8 ? 1 : 3;
    m_api->SetImage(input.constBits(), input.width(), input.height(), bytesPerPixel, int(input.bytesPerLine()));
    m_api->SetSourceResolution(source->DpiY());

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
    }
    m_api->Clear();
    return text;
}

bool OcrRecognizer::CanStartWithAnyLanguage()
{
    const std::string folder = TessdataFolder();
    std::vector<std::string> codes;
    for (const OcrLanguage &language : kOcrLanguages) {
        for (std::string &code : InstalledTesseractLanguages(folder, language.tesseract)) {
            if (std::find(codes.begin(), codes.end(), code) == codes.end())
                codes.push_back(std::move(code));
        }
    }
    // English first: its data is the smallest to load.
    std::stable_partition(codes.begin(), codes.end(), [](const std::string &code) { return code == "eng"; });
    for (const std::string &code : codes) {
        OcrRecognizer recognizer;
        if (recognizer.Start(folder, code))
            return true;
    }
    return false;
}
