#pragma once

#include "CardReaderSettings.h"
#include "IdCardRecord.h"
#include "platform/MessageTarget.h"

#include <QtGlobal>

#include <chrono>
#include <memory>
#include <thread>

// The reading thread of the identity card dialog: one CIdCardReader of its own, read
// cycles one after another until it is stopped, and after each cycle a copy of the
// card last read (under the record lock) and msg::kCardReadCycleEnded posted to the
// dialog. It never touches a window: when the reader library cannot be bound it posts
// the same message with kLibraryMissing and the dialog tells the user.
//
// Owned by the dialog, which starts it on the UI thread and stops it when it closes.
// Stop() asks the cycle to end (a wait between polls ends at once, a call into the
// library is let finish) and waits a bounded time; a thread still inside the library
// then is let go and ends on its own, holding its own share of the state (the reader
// with its library, loaded until the thread's last call has returned), so nothing it
// touches goes away under it. Should the process end while such a thread is still
// inside the library, it ends without the clean-up of its static objects and loaded
// libraries, with the status it was given. Record() may be called from any thread.
class CardReadingThread
{
public:
    // The wparam of msg::kCardReadCycleEnded.
    // kCardSetAside: the library set aside a card it could not read, and goes on with the
    // cards behind it.
    enum CycleOutcome { kCycleEnded = 0, kLibraryMissing = 1, kCardSetAside = 2 };
    // The pause before the next cycle when one ended at once (no library, no reader).
    static constexpr std::chrono::milliseconds kRetryPause {1000};
    static constexpr std::chrono::milliseconds kStopWait {8000};

    CardReadingThread(platform::MessageHandle dialog, CardReaderSettings settings = {});
    ~CardReadingThread();
    CardReadingThread(const CardReadingThread &) = delete;
    CardReadingThread &operator=(const CardReadingThread &) = delete;

    void Start();
    // True when the thread has ended within the wait (or never ran).
    bool Stop(std::chrono::milliseconds wait = kStopWait);
    bool IsRunning() const { return m_thread.joinable(); }

    // The card last read; empty before the first. cardsRead, when given, gets how many
    // cards the thread has read so far, that card included.
    IdCardRecord Record(quint64 *cardsRead = nullptr) const;

private:
    struct Shared;
    static void Run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
