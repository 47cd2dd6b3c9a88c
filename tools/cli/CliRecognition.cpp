/*
 * Binds the engine's recognition functions and spreads a list of pictures over worker threads.
 * Each worker creates its own reader, claims the next index from m_next, reads the picture without
 * holding the lock and stores the page in the slot of that index. Take waits on m_ready until its
 * slot is filled, which gives the caller list order whatever order the workers finish in. m_next,
 * m_pages and m_stop are shared and are touched under m_mutex once the workers run.
 */
#include "CliRecognition.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

bool RecognitionLibrary::Bind()
{
    if (!m_library.Load(QStringLiteral("ZadidIrur"))) {
        std::fputs("tervio-cli: the recognition engine libZadidIrur.so was not found beside tervio-cli\n", stderr);
        return false;
    }
    const bool all = m_library.Bind(m_dataFolder, "OcrDataFolder") && m_library.Bind(m_missingLanguage, "OcrMissingLanguage")
                     && m_library.Bind(create, "CreateOcrReader") && m_library.Bind(destroy, "DestroyOcrReader")
                     && m_library.Bind(read, "OcrReadPicture") && m_library.Bind(wordCount, "OcrReaderWordCount")
                     && m_library.Bind(word, "OcrReaderWord") && m_library.Bind(result, "OcrReaderResult");
    if (!all)
        std::fputs("tervio-cli: the recognition engine libZadidIrur.so is too old for batch recognition\n", stderr);
    return all;
}

// The engine's answer has three cases: negative means a malformed list, 1 means that code now
// holds the missing language, and anything else gives an empty string.
std::string RecognitionLibrary::MissingLanguage(const std::string &languages, bool &malformed) const
{
    char code[64] = {};
    const int missing = m_missingLanguage(languages.c_str(), code, int(sizeof code));
    malformed = missing < 0;
    return missing == 1 ? std::string(code) : std::string();
}

std::string RecognitionLibrary::DataFolder() const
{
    const char *folder = m_dataFolder();
    return folder ? folder : "";
}

ParallelRecognition::ParallelRecognition(const RecognitionLibrary &library, const std::string &languages,
                                         const QStringList &paths, const std::string &format)
    : m_library(library), m_languages(languages), m_format(format)
{
    for (const QString &path : paths) {
        m_paths.push_back(QFile::encodeName(path).toStdString());
        m_titles.push_back(QFileInfo(path).fileName().toStdString());
    }
    // The slots must all exist before the first thread starts, since workers index into them. With
    // 8 cores and 3 pictures 3 threads start; with no pictures, none. hardware_concurrency may
    // return 0, which max turns into 1.
    m_pages.resize(m_paths.size());
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t workers = std::min(cores, m_paths.size());
    for (size_t i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { Work(); });
}

ParallelRecognition::~ParallelRecognition()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // Joined without the lock, because each worker needs it once more to store its page and leave.
    for (std::thread &worker : m_workers)
        worker.join();
}

ParallelRecognition::Page ParallelRecognition::Take(int index)
{
    std::unique_lock lock(m_mutex);
    if (index < 0 || size_t(index) >= m_pages.size())
        return {};
    m_ready.wait(lock, [&] { return m_pages[size_t(index)].has_value(); });
    Page page = std::move(*m_pages[size_t(index)]);
    m_pages[size_t(index)] = Page{}; // taken: keeps the slot filled for a second Take
    return page;
}

void ParallelRecognition::Work()
{
    // A worker without a reader still claims pictures and stores unrecognised pages, so a caller
    // in Take is not left waiting.
    const TvOcrReader reader = m_library.create(m_languages.c_str());
    for (;;) {
        size_t index;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop || m_next >= m_paths.size())
                break;
            index = m_next++;
        }
        Page page;
        if (reader && m_library.read(reader, m_paths[index].c_str()) == 1) {
            page.recognised = true;
            const int count = m_library.wordCount(reader);
            page.words.reserve(size_t(std::max(count, 0)));
            for (int i = 0; i < count; ++i) {
                if (const TvOcrWord *word = m_library.word(reader, i))
                    page.words.push_back({word->left, word->top, word->right, word->bottom, word->text ? word->text : ""});
            }
            if (!m_format.empty()) {
                size_t size = 0;
                const char *bytes = m_library.result(reader, m_format.c_str(), m_titles[index].c_str(), &size);
                // A picture that was read but could not be put into the format asked for counts as
                // not recognised, though its words stay in the page.
                page.recognised = bytes != nullptr;
                if (bytes)
                    page.result.assign(bytes, size);
            }
        }
        {
            std::lock_guard lock(m_mutex);
            m_pages[index] = std::move(page);
        }
        m_ready.notify_all();
    }
    if (reader)
        m_library.destroy(reader);
    // Pictures no worker will read any more are answered, so that nobody waits for them.
    std::lock_guard lock(m_mutex);
    // Slots below m_next belong to the workers that claimed them and are left alone. If the stop
    // comes with m_next at 4 of 10, slots 4 to 9 get empty pages, and m_next becomes 10 so that
    // the next worker to leave finds nothing to fill.
    if (m_stop || m_next >= m_paths.size()) {
        for (size_t i = m_next; i < m_paths.size(); ++i)
            m_pages[i] = Page{};
        m_next = m_paths.size();
    }
    m_ready.notify_all();
}
