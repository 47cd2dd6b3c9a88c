#pragma once

#include "pdf/WritePdf.h"
#include "platform/RuntimeLibrary.h"

#include "ZadidIrur.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The camera engine's batch text recognition, loaded only by the commands that
// recognise text (the engine brings Tesseract, OpenCV and FFmpeg with it).
class RecognitionLibrary
{
public:
    // Loads libZadidIrur.so from the program's folder; false with a message on
    // standard error when it or one of its operations is missing.
    bool Bind();

    // The first code of a '+'-joined list whose data is not installed; empty when all
    // are. Sets malformed for an empty list or a code that is not a plain name.
    std::string MissingLanguage(const std::string &languages, bool &malformed) const;
    std::string DataFolder() const;

    decltype(&::CreateOcrReader) create = nullptr;
    decltype(&::DestroyOcrReader) destroy = nullptr;
    decltype(&::OcrReadPicture) read = nullptr;
    decltype(&::OcrReaderWordCount) wordCount = nullptr;
    decltype(&::OcrReaderWord) word = nullptr;
    decltype(&::OcrReaderResult) result = nullptr;

private:
    platform::RuntimeLibrary m_library;
    decltype(&::OcrDataFolder) m_dataFolder = nullptr;
    decltype(&::OcrMissingLanguage) m_missingLanguage = nullptr;
};

// Recognises a list of pictures on worker threads, one Tesseract each (as many as the
// machine has cores, at most one per picture), taking the pictures in list order, while
// the caller takes the results in list order as they become ready. The destructor
// stops the workers after the picture each is reading and joins them.
class ParallelRecognition
{
public:
    struct Page
    {
        bool recognised = false;          // false: not a readable picture, or no reader
        std::vector<PdfTextWord> words;
        std::string result;               // the page in the format asked for, if any
    };

    // format: "txt", "html", "rtf" or "xls" for the result, or empty for words only.
    ParallelRecognition(const RecognitionLibrary &library, const std::string &languages, const QStringList &paths,
                        const std::string &format);
    ~ParallelRecognition();
    ParallelRecognition(const ParallelRecognition &) = delete;
    ParallelRecognition &operator=(const ParallelRecognition &) = delete;

    // Waits for the picture at index and hands over its page.
    Page Take(int index);

private:
    void Work();

    const RecognitionLibrary &m_library;
    const std::string m_languages;
    std::vector<std::string> m_paths;
    std::vector<std::string> m_titles;
    const std::string m_format;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<std::optional<Page>> m_pages;
    size_t m_next = 0;
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};
