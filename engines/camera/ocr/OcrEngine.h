#pragma once

#include "OcrLanguages.h"
#include "ZadidIrur.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <chrono>
#include <thread>

class OcrRecognizer;

// One text recognition engine of the program (CreateOcrEngine): a queue of pictures
// and one worker thread that recognises them in order. For each entry the worker
// writes the four result files under the entry's result base path, marks the entry
// finished and posts TV_MSG_OCR_FINISHED (wparam kOcrFinishedWparam, text = the
// picture path) through the window.
//
// A recognition starts once no picture has been added for kQuietPeriod, so a user
// stepping quickly through many pictures is not slowed by recognitions meanwhile; the
// queue is then worked through in order.
//
// The operations are called from the program's UI thread while the worker runs; the
// list is guarded by a mutex. Entries are never moved or removed while the engine
// lives, so a pointer from At() stays valid until the engine is destroyed. The
// destructor stops the worker, cancelling a recognition in progress, and joins it.
class OcrEngine
{
public:
    static constexpr intptr_t kOcrFinishedWparam = 5;
    static constexpr std::chrono::milliseconds kQuietPeriod {250};

    // window may be null: then nothing is posted.
    explicit OcrEngine(const TvWindow *window);
    ~OcrEngine();
    OcrEngine(const OcrEngine &) = delete;
    OcrEngine &operator=(const OcrEngine &) = delete;

    // A key of kOcrLanguages, for the entries added from now on; an unknown key
    // (or null) leaves the language as it is.
    void SetLanguage(const char *key);
    // Appends an entry; null paths are ignored.
    void Add(const char *picturePath, const char *resultBasePath);
    int Count() const;
    // The entry, or null when the index is out of range.
    const TvOcrItem *At(int index) const;

private:
    struct Job
    {
        TvOcrItem item {}; // what the program reads; paths cut to fit
        std::string source; // the paths as given
        std::string resultBase;
        OcrLanguage language; // the choice when the entry was added
    };

    void Run();
    std::string RecognizeJob(OcrRecognizer &recognizer, const Job &job, bool &cancelled);
    // Tesseract ready for the installed languages of a choice; false when none can run.
    static bool StartRecognizer(OcrRecognizer &recognizer, const OcrLanguage &language);
    void Post(const std::string &path) const;

    const TvWindow *m_window;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs; // guarded by m_mutex; elements never move
    size_t m_next = 0; // the first unfinished entry; guarded by m_mutex
    bool m_stopping = false; // guarded by m_mutex
    std::chrono::steady_clock::time_point m_lastAdd; // guarded by m_mutex
    std::atomic<bool> m_cancel {false};
    OcrLanguage m_language; // UI thread only
    std::thread m_worker; // last: starts when everything above is ready
};
