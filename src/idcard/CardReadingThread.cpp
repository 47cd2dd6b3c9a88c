#include "CardReadingThread.h"

#include "CIdCardReader.h"
#include "CardFiles.h"
#include "platform/Messages.h"

#include <condition_variable>
#include <mutex>

struct CardReadingThread::Shared
{
    Shared(platform::MessageHandle d, CardReaderSettings settings) : dialog(std::move(d)), reader(std::move(settings)) { }

    const platform::MessageHandle dialog;
    CIdCardReader reader;

    mutable std::mutex recordLock;
    IdCardRecord record;
    quint64 cardsRead = 0;

    std::mutex stateLock;
    std::condition_variable stateChanged;
    bool stop = false;
    bool finished = false;

    // Waits for the pause; true when a stop was asked for meanwhile.
    bool PauseOrStop(std::chrono::milliseconds pause)
    {
        std::unique_lock<std::mutex> lock(stateLock);
        return stateChanged.wait_for(lock, pause, [this] { return stop; });
    }
    bool StopAsked()
    {
        std::lock_guard<std::mutex> lock(stateLock);
        return stop;
    }
};

CardReadingThread::CardReadingThread(platform::MessageHandle dialog, CardReaderSettings settings)
    : m_shared(std::make_shared<Shared>(std::move(dialog), std::move(settings)))
{ }

CardReadingThread::~CardReadingThread()
{
    Stop();
}

void CardReadingThread::Start()
{
    if (m_thread.joinable())
        return;
    m_thread = std::thread(&CardReadingThread::Run, m_shared);
}

void CardReadingThread::Run(std::shared_ptr<Shared> shared)
{
    while (!shared->StopAsked()) {
        if (!shared->reader.ReadCycle()) {
            if (shared->StopAsked())
                break;
            if (shared->reader.LastBindError() == CIdCardReader::BindError::LibraryMissing)
                shared->dialog.Post(msg::kCardReadCycleEnded, kLibraryMissing);
            shared->PauseOrStop(kRetryPause);
            continue;
        }
        if (shared->StopAsked())
            break;
        const bool cardRead = shared->reader.CardReadInLastCycle();
        if (cardRead) {
            std::lock_guard<std::mutex> lock(shared->recordLock);
            shared->record = shared->reader.Record();
            ++shared->cardsRead;
        }
        shared->dialog.Post(msg::kCardReadCycleEnded, kCycleEnded);
        // A cycle that ended without a card ended at once (no reader): not again at once.
        if (!cardRead)
            shared->PauseOrStop(kRetryPause);
    }
    std::lock_guard<std::mutex> lock(shared->stateLock);
    shared->finished = true;
    shared->stateChanged.notify_all();
}

bool CardReadingThread::Stop(std::chrono::milliseconds wait)
{
    if (!m_thread.joinable())
        return true;
    {
        std::lock_guard<std::mutex> lock(m_shared->stateLock);
        m_shared->stop = true;
    }
    m_shared->stateChanged.notify_all();
    m_shared->reader.RequestStop();
    bool finished;
    {
        std::unique_lock<std::mutex> lock(m_shared->stateLock);
        finished = m_shared->stateChanged.wait_for(lock, wait, [this] { return m_shared->finished; });
    }
    if (!finished) {
        // Still inside the reader library: it ends on its own and deletes what its
        // poll left, with its own share of the state.
        m_thread.detach();
        return false;
    }
    m_thread.join();
    // Nothing of a read stays in the private folder once the dialog is gone.
    cardfiles::DeleteAll(CIdCardReader::FilePrefix());
    return true;
}

IdCardRecord CardReadingThread::Record(quint64 *cardsRead) const
{
    std::lock_guard<std::mutex> lock(m_shared->recordLock);
    if (cardsRead)
        *cardsRead = m_shared->cardsRead;
    return m_shared->record;
}
