/*
 * Drives the reader library through its one entry point, UCommand1. ReadCycle binds the library,
 * sends the open command and polls with TryReadCard, which has the library write its files under
 * FilePrefix, turns them into a record and deletes them; the library is unbound again before the
 * cycle returns. The stop flag is shared with other threads through m_stopLock and m_stopChanged,
 * so a request wakes the wait between two polls.
 */
#include "CIdCardReader.h"

#include "CardFiles.h"
#include "CardTextBlock.h"
#include "UdevUsbDeviceSource.h"
#include "UsbInstanceId.h"
#include "platform/Paths.h"
#include "sound/Sound.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcIdCard, "tervio.idcard", QtWarningMsg)

CIdCardReader::CIdCardReader(CardReaderSettings settings)
    : m_settings(std::move(settings)), m_beep([] { sound::Beep(kBeepFrequencyHz, kBeepDurationMs); })
{ }

CIdCardReader::~CIdCardReader()
{
    UnbindLibrary();
}

QString CIdCardReader::FilePrefix()
{
    return cardfiles::FilePrefix();
}

bool CIdCardReader::DetectReader()
{
    return DetectReader(UdevUsbDeviceSource());
}

bool CIdCardReader::DetectReader(const UsbDeviceSource &source)
{
    m_readerFound = false;
    for (const UsbDeviceInfo &device : source.PresentDevices()) {
        if (IsCardReaderInstanceId(device.instanceId)) {
            m_readerFound = true;
            break;
        }
    }
    return m_readerFound;
}

bool CIdCardReader::BindLibrary()
{
    UnbindLibrary();
    const bool loaded = m_settings.libraryPath.isEmpty() ? m_library.Load(QStringLiteral("RdCard"))
                                                         : m_library.LoadPath(m_settings.libraryPath);
    if (!loaded) {
        m_bindError = BindError::LibraryMissing;
        return false;
    }
    if (!m_library.Bind(m_command, "UCommand1")) {
        qCInfo(lcIdCard) << "the reader library has no UCommand1:" << m_library.Path();
        m_library.Unload();
        m_bindError = BindError::EntryMissing;
        return false;
    }
    m_bindError = BindError::None;
    return true;
}

void CIdCardReader::UnbindLibrary()
{
    // The pointer leads into the library's code, so it is cleared along with the unloading;
    // Command then returns 0 without making a call.
    m_command = nullptr;
    m_library.Unload();
}

int32_t CIdCardReader::Command(uint8_t command, void *parameter2)
{
    if (!m_command)
        return 0;
    // The library takes its parameters by address; local copies keep anything it writes there out
    // of m_settings.
    int32_t port = 0;
    int32_t fixed1 = m_settings.fixed1;
    return m_command(&command, &port, &fixed1, parameter2);
}

void CIdCardReader::RequestStop()
{
    {
        // The flag is atomic but still set under the lock: otherwise the change could fall between
        // WaitOrStop's check and its going to sleep, and the notification would be lost until the
        // interval ran out.
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_stop.store(true);
    }
    m_stopChanged.notify_all();
}

void CIdCardReader::ClearStopRequest()
{
    std::lock_guard<std::mutex> lock(m_stopLock);
    m_stop.store(false);
}

bool CIdCardReader::WaitOrStop(std::chrono::milliseconds interval)
{
    std::unique_lock<std::mutex> lock(m_stopLock);
    // The predicate is tested before sleeping, so a request made earlier returns true at once;
    // false means the full interval passed without one.
    return m_stopChanged.wait_for(lock, interval, [this] { return m_stop.load(); });
}

bool CIdCardReader::ReadCycle()
{
    // The process's current directory is left alone: every path handed to the library
    // is absolute, and changing it would move the ground under the UI thread.
    m_cardReadInCycle = false;
    if (!BindLibrary())
        return false;
    int32_t fixed2 = m_settings.fixed2;
    if (Command(RDCARD_CMD_OPEN, &fixed2) == RDCARD_OK) {
        while (!StopRequested()) {
            if (WaitOrStop(std::chrono::milliseconds(kPollIntervalMs)))
                break;
            if (TryReadCard()) {
                m_cardReadInCycle = true;
                break;
            }
        }
    }
    // Also reached when the open command is refused: the cycle still counts as run, with
    // m_cardReadInCycle left false.
    UnbindLibrary();
    return true;
}

bool CIdCardReader::TryReadCard()
{
    int32_t fixed2 = m_settings.fixed2;
    if (Command(RDCARD_CMD_FIND, &fixed2) != RDCARD_OK)
        return false;

    const QString prefix = FilePrefix();
    // Files left by an earlier read must never pass for this card's.
    cardfiles::DeleteAll(prefix);
    QByteArray prefixBytes = QFile::encodeName(prefix);
    const int32_t result = Command(RDCARD_CMD_READ, prefixBytes.data());
    if (result != RDCARD_OK) {
        // A failed read may still have written some of the files.
        cardfiles::DeleteAll(prefix);
        if (result == RDCARD_ERR_UNREADABLE_CARD && m_onCardSetAside)
            m_onCardSetAside();
        return false;
    }
    // The beep answers the library's successful read, so it sounds even when the text file then
    // turns out to be missing.
    if (m_beep)
        m_beep();

    QByteArray text;
    if (!cardfiles::ReadHead(prefix + QLatin1String(RDCARD_FILE_TEXT), kCardTextBlockSize, &text)) {
        qCInfo(lcIdCard) << "the reader reported a card but wrote no text file";
        cardfiles::DeleteAll(prefix);
        return false;
    }
    IdCardRecord record;
    FillRecordTexts(ReadCardTextFields(text), record);

    // A card without a readable photo gets no photo, rather than the previous holder's.
    QByteArray photo;
    if (cardfiles::ReadHead(prefix + QLatin1String(RDCARD_FILE_PHOTO), kMaxPhotoFileSize, &photo)
        && record.photo.LoadMemory(photo, core::ImageType::Bmp)) {
        if (record.photo.Bpp() != 24 && !record.photo.SetBpp(24))
            record.photo.Clear();
        // Drawn into its place on the card, never beyond it: a larger photo is scaled
        // down now, so that no copy of the large one travels further.
        const int width = record.photo.Width();
        const int height = record.photo.Height();
        if (width > kPhotoAreaWidth || height > kPhotoAreaHeight) {
            // The tighter side sets the scale: 208 x 200 gives min(0.5, 0.68) = 0.5, hence 104 x
            // 100. The lower bound of 1 keeps a very flat or narrow photo from being rounded down
            // to a side of 0.
            const double scale = std::min(double(kPhotoAreaWidth) / width, double(kPhotoAreaHeight) / height);
            if (!record.photo.Resample(std::max(1, int(width * scale)), std::max(1, int(height * scale)),
                                       imagekit::ResampleMode::Smooth))
                record.photo.Clear();
        }
    }
    cardfiles::DeleteAll(prefix);
    // The record is replaced only here, so a failed poll leaves the previous card's record in
    // place.
    m_record = std::move(record);
    return true;
}
