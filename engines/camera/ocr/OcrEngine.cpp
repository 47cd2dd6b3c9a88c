#include "OcrEngine.h"

#include "OcrRecognizer.h"
#include "OcrResultFiles.h"
#include "PhotographReading.h"

#include "core/PictureCodec.h"

#include <climits>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBackgroundNice = 10;

// Copies text into a fixed field, cut at a character boundary so the field stays
// valid UTF-8, always NUL-terminated.
template<size_t N> void CopyField(char (&field)[N], const std::string &text)
{
    size_t length = std::min(text.size(), N - 1);
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

bool IsRegularFile(const std::string &path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileName(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The one line a result holds when none of a choice's languages is installed.
std::string MissingLanguageNotice(const OcrLanguage &language)
{
    std::string files;
    std::string_view codes = language.tesseract;
    while (!codes.empty()) {
        const size_t plus = codes.find('+');
        if (!files.empty())
            files += ", ";
        files += std::string(codes.substr(0, plus)) + ".traineddata";
        codes = plus == std::string_view::npos ? std::string_view {} : codes.substr(plus + 1);
    }
    return "未安装“" + std::string(language.key) + "”的文字识别语言数据（" + files + "）。\n";
}

} // namespace

OcrEngine::OcrEngine(const TvWindow *window)
    : m_window(window), m_language(*FindOcrLanguage(kDefaultOcrLanguageKey)), m_worker([this] { Run(); })
{ }

OcrEngine::~OcrEngine()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_cancel.store(true);
    m_wake.notify_all();
    m_worker.join();
}

void OcrEngine::SetLanguage(const char *key)
{
    if (!key)
        return;
    if (const std::optional<OcrLanguage> language = FindOcrLanguage(key))
        m_language = *language;
}

void OcrEngine::Add(const char *picturePath, const char *resultBasePath)
{
    if (!picturePath || !resultBasePath)
        return;
    {
        std::lock_guard lock(m_mutex);
        Job &job = m_jobs.emplace_back();
        job.source = picturePath;
        job.resultBase = resultBasePath;
        job.language = m_language;
        CopyField(job.item.source, job.source);
        CopyField(job.item.result_base, job.resultBase);
        m_lastAdd = std::chrono::steady_clock::now();
    }
    m_wake.notify_one();
}

int OcrEngine::Count() const
{
    std::lock_guard lock(m_mutex);
    return int(std::min<size_t>(m_jobs.size(), INT_MAX));
}

const TvOcrItem *OcrEngine::At(int index) const
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || size_t(index) >= m_jobs.size())
        return nullptr;
    return &m_jobs[size_t(index)].item;
}

void OcrEngine::Run()
{
    // Recognition is background work: it takes the cores the program's window leaves
    // idle, so stepping through pictures stays smooth while a queue is recognised.
    // Set before Tesseract starts its own threads, which inherit it.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice);
    OcrRecognizer recognizer;
    for (;;) {
        const Job *job = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_next < m_jobs.size(); });
            if (m_stopping)
                return;
            // Its strings and language never change after Add: safe to read unlocked.
            job = &m_jobs[m_next];
        }
        // While pictures still arrive, Tesseract is made ready for the first of them: it
        // is needed whatever comes after, and loading its language model takes a tenth of
        // a second or more, which the wait below then hides. Nothing of the picture itself
        // is done before the pictures stop arriving.
        StartRecognizer(recognizer, job->language);
        {
            std::unique_lock lock(m_mutex);
            // Pictures still arriving quickly: wait until they stop.
            while (!m_stopping && std::chrono::steady_clock::now() < m_lastAdd + kQuietPeriod)
                m_wake.wait_until(lock, m_lastAdd + kQuietPeriod);
            if (m_stopping)
                return;
            // The entry's strings never change after Add, and deque elements stay
            // where they are while others are appended: safe to read unlocked.
            job = &m_jobs[m_next];
        }
        bool cancelled = false;
        const std::string text = RecognizeJob(recognizer, *job, cancelled);
        if (cancelled)
            return;
        WriteOcrResultFiles(job->resultBase, text, FileName(job->source));
        {
            std::lock_guard lock(m_mutex);
            // The program reads the byte through a pointer it holds, with acquire order
            // after the message posted below (ZadidIrur.h); written once.
            std::atomic_ref<uint8_t>(const_cast<Job *>(job)->item.finished).store(1, std::memory_order_release);
            ++m_next;
        }
        Post(job->source);
    }
}

std::string OcrEngine::RecognizeJob(OcrRecognizer &recognizer, const Job &job, bool &cancelled)
{
    // Only regular files: a folder, a pipe or a device would fail or block in the reader.
    core::PixelBuffer picture;
    if (!IsRegularFile(job.source) || !core::LoadPictureFile(job.source, core::ImageType::None, picture))
        return {};
    if (m_cancel.load()) {
        cancelled = true;
        return {};
    }
    if (!StartRecognizer(recognizer, job.language))
        return MissingLanguageNotice(job.language);
    if (m_cancel.load()) {
        cancelled = true;
        return {};
    }
    std::optional<std::string> text = RecognizePicture(recognizer, picture, m_cancel);
    if (!text) {
        cancelled = true;
        return {};
    }
    return *text;
}

bool OcrEngine::StartRecognizer(OcrRecognizer &recognizer, const OcrLanguage &language)
{
    // Decided per entry, so data installed while the program runs is picked up; a no-op
    // when Tesseract already runs with these languages.
    const std::string folder = TessdataFolder();
    const std::string languages = JoinTesseractLanguages(InstalledTesseractLanguages(folder, language.tesseract));
    return recognizer.Start(folder, languages);
}

void OcrEngine::Post(const std::string &path) const
{
    if (m_window && m_window->post)
        m_window->post(m_window->host, TV_MSG_OCR_FINISHED, kOcrFinishedWparam, path.c_str());
}
