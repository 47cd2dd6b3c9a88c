#pragma once

#include "CardReaderSettings.h"
#include "IdCardRecord.h"
#include "platform/RuntimeLibrary.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class UsbDeviceSource;

// Finds the identity card reader and reads cards through the reader library.
//
// Detection runs at start-up, on any thread with an instance of its own (the main
// window probes on a worker while it builds its panes). Read cycles run on a reading
// thread that owns its own CIdCardReader: every operation except RequestStop() belongs
// to that thread. The library is loaded for the duration of one cycle only, so a reader
// plugged in or out between cycles is picked up by the next one.
//
// A read leaves the card's files in the per-user private folder under FilePrefix();
// they are deleted as soon as the poll that asked for them is over, whatever its
// outcome, and a poll never takes files left from an earlier read for its own.
class CIdCardReader
{
public:
    // Why the last BindLibrary() failed. Only a missing library is worth a notice to
    // the user; the reading thread cannot show one, so its owner does.
    enum class BindError { None, LibraryMissing, EntryMissing };

    using UCommand1Function = int32_t (*)(uint8_t *command, int32_t *parameter0, int32_t *parameter1, void *parameter2);

    static constexpr int kPollIntervalMs = 300;
    static constexpr int kBeepFrequencyHz = 1500;
    static constexpr int kBeepDurationMs = 300;
    // The text block is the first 220 bytes of the text file; the photo is small.
    static constexpr qint64 kMaxPhotoFileSize = 16 * 1024 * 1024;

    explicit CIdCardReader(CardReaderSettings settings = {});
    ~CIdCardReader();
    CIdCardReader(const CIdCardReader &) = delete;
    CIdCardReader &operator=(const CIdCardReader &) = delete;

    // Looks for a present USB device with vendor 0400 and product C35A; sets and
    // returns the reader-found flag. The first form asks udev.
    bool DetectReader();
    bool DetectReader(const UsbDeviceSource &source);
    bool ReaderFound() const { return m_readerFound; }

    // One read cycle: bind the library, open the reader (0x41), then poll every 300 ms
    // until a card has been read or a stop is requested, and unload the library.
    // False when the library cannot be bound (see LastBindError()); true when the cycle
    // ran, with or without a card (CardReadInLastCycle()).
    bool ReadCycle();
    // One poll: find (0x43), read (0x44), beep, parse the files into the record.
    // True when a card was read and the record filled.
    bool TryReadCard();
    // Loads the library and resolves UCommand1.
    bool BindLibrary();
    void UnbindLibrary();

    BindError LastBindError() const { return m_bindError; }
    bool CardReadInLastCycle() const { return m_cardReadInCycle; }
    // The card read by the last successful TryReadCard().
    const IdCardRecord &Record() const { return m_record; }

    // Asks a running ReadCycle() to end: it returns within moments when waiting
    // between polls (a call into the library is not interrupted). Any thread. The
    // request stays until ClearStopRequest(); cycles started meanwhile end at once.
    void RequestStop();
    void ClearStopRequest();
    bool StopRequested() const { return m_stop.load(); }

    // What TryReadCard() does after the library has read a card; by default a beep of
    // 1500 Hz for 300 ms that does not hold up the reading thread.
    void SetBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    // What TryReadCard() does when the library reports that the card lying first could
    // not be read and has been set aside (the next poll reads the card behind it). Runs
    // on the reading thread.
    void SetCardSetAsideHandler(std::function<void()> handler) { m_onCardSetAside = std::move(handler); }

    // The largest photo kept: the photo area of the card picture. A larger photo is
    // scaled down to fit as soon as it is read, its sides in proportion.
    static constexpr int kPhotoAreaWidth = 104;
    static constexpr int kPhotoAreaHeight = 136;

    // Where the library writes a read's files: the per-user private folder + "idcard".
    static QString FilePrefix();

private:
    int32_t Command(uint8_t command, void *parameter2);
    // Waits for the poll interval; true when a stop was requested meanwhile.
    bool WaitOrStop(std::chrono::milliseconds interval);

    CardReaderSettings m_settings;
    platform::RuntimeLibrary m_library;
    UCommand1Function m_command = nullptr;
    bool m_readerFound = false;
    BindError m_bindError = BindError::None;
    bool m_cardReadInCycle = false;
    IdCardRecord m_record;
    std::function<void()> m_beep;
    std::function<void()> m_onCardSetAside;

    std::atomic<bool> m_stop {false};
    std::mutex m_stopLock;
    std::condition_variable m_stopChanged;
};
