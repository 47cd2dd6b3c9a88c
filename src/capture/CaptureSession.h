#pragma once

#include "ZadidIrur.h"
#include "imagekit/Picture.h"

#include <QDateTime>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CameraEngine;
namespace settings {
class CIniFile;
}

// What photographs and recordings are made with: the capture panel's choices and the
// naming and folders from the settings, as plain values.
struct CaptureOptions
{
    QString pictureExtension = QStringLiteral("jpg"); // "jpg", "bmp", "tif", "png"
    int colourMode = 2; // 0 black and white, 1 grey, 2 colour
    int quality = 75; // JPEG quality 10..100
    int dpi = 200; // resolution written into the file
    QSize resolution; // the camera resolution chosen; empty: as the camera delivers
    bool autoCrop = false; // the engine cuts the photograph to the document
    bool removeBackground = false;
    bool bookMode = false; // an open book is saved as its left and right page
    int namingMethod = 3;
    QString pictureFolder;
    QString recordFolder;
    QString recordingExtension = QStringLiteral("wmv"); // "wmv", "avi"
    int recordingSizeIndex = 1; // 0 = 640 x 480, 1 = 1600 x 1200
};

// Why a photograph is not on disk.
enum class CaptureFailure {
    None,
    NoPicture, // the camera gave no picture
    DiskFull,
    FolderMissing,
    NoPermission, // the folder or its file system cannot be written
    NoFreeName, // every name the naming method gives is taken
    CannotWrite, // anything else (a format that cannot be written, an I/O error)
};

// The one result of one photograph.
struct PhotographOutcome
{
    static constexpr int kThumbnailSize = 128;
    quint64 id = 0; // as Photograph returned it
    QStringList paths; // the files written, in order (two for a book's spread)
    // A small picture of each file, kThumbnailSize square (as the strip of the capture
    // window shows it), with pixels of its own.
    std::vector<imagekit::Picture> thumbnails;
    CaptureFailure failure = CaptureFailure::None; // why a picture (or the rest) is not on disk
    bool Saved() const { return failure == CaptureFailure::None && !paths.isEmpty(); }
};

// A short sentence for the user saying why a photograph is not on disk, in the
// interface language; empty for CaptureFailure::None.
QString CaptureFailureText(CaptureFailure failure);

// Takes photographs as jobs, without any window: a click queues a job on the owner's
// thread (cheap: the engine hands over its newest frame), and one worker thread, owned
// and joined by the session, makes the pictures (crop, flatten, split), encodes them and
// commits each file without ever replacing one. Jobs run one after the other in the
// order of the clicks, so names and results come in that order too. Each photograph
// gives exactly one PhotographDone, emitted on the owner's thread.
//
// Names: the counter (PICINDEX) is read from the settings store when the session is
// idle and kept by the session meanwhile, so a number is never given twice; the worker
// takes names from it, and a name taken at the moment of the commit moves on to the
// next free one. The settings store is written only on the owner's thread (its rule):
// the counter a photograph used is written there just before its result is delivered.
//
// Thread rules: every public member is called on the thread that made the session (the
// owner's, the interface thread in the program); the engine binding and the settings
// store must outlive it. Engines without the shot operations (TakeShot and the others)
// are photographed on the owner's thread, then encoded and saved on the worker.
class CaptureSession : public QObject
{
    Q_OBJECT
public:
    // How long the worker waits for the camera's first frame.
    static constexpr int kFirstFrameWaitMs = 3000;

    CaptureSession(settings::CIniFile &settings, const CameraEngine &engine, QObject *parent = nullptr);
    // Lets the queued photographs be saved, joins the worker, and writes the counter.
    ~CaptureSession() override;
    CaptureSession(const CaptureSession &) = delete;
    CaptureSession &operator=(const CaptureSession &) = delete;

    void SetOptions(const CaptureOptions &options) { m_options = options; }
    const CaptureOptions &Options() const { return m_options; }
    // The camera photographs are taken from (0: none).
    void SetDevice(TvDevice device) { m_device = device; }
    TvDevice Device() const { return m_device; }

    // Queues one photograph (both faces as one picture when twoFaces; an open book's
    // two pages in book mode). Returns its id.
    quint64 Photograph(bool twoFaces);
    // Photographs queued whose result has not been delivered yet.
    int Pending() const { return m_pending; }
    // Blocks until every queued photograph is delivered (tools and tests).
    void WaitForIdle();

    // Starts a recording into the next recording name (RECORDINDEX, written first); a
    // name taken meanwhile moves on to the next one. The path recorded into, or empty
    // when the engine refused.
    QString StartRecording();

    // Called on the worker with a file's name just before it is committed (tests).
    void SetBeforeCommit(std::function<void(const QString &path)> hook);

signals:
    void PhotographDone(const PhotographOutcome &outcome);
    void PendingChanged(int pending);

private:
    enum class Kind { OneFace, TwoFaces, Book };
    struct Job
    {
        quint64 id = 0;
        Kind kind = Kind::OneFace;
        CaptureOptions options;
        TvDevice device = 0;
        QDateTime time;
        TvShot shot = 0; // taken at the click; 0: the worker takes it
        bool useShots = false; // the engine develops shots on the worker
        std::vector<imagekit::Picture> pictures; // without shots: taken at the click
        QSize frameSize; // the camera's size when the frame was taken
        bool quarterTurned = false;
    };
    struct Name
    {
        QString path;
        int counter = 0; // the counter after this name
    };

    void Run();
    PhotographOutcome Develop(Job &job, int &counterAfter);
    Name ReserveName(const Job &job);
    void Deliver(PhotographOutcome outcome, int counterAfter);
    // Writes the counter to the store unless it holds it already. Owner's thread.
    void WriteCounter(int counter);
    void TakeWithoutShots(Job &job);

    settings::CIniFile &m_settings;
    const CameraEngine &m_engine;
    CaptureOptions m_options;
    TvDevice m_device = 0;
    quint64 m_nextId = 1;
    int m_pending = 0; // owner's thread
    int m_writtenCounter = -1; // owner's thread: the counter the store was last given

    // Shared with the worker.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    int m_inFlight = 0; // queued or being made, not yet handed to the owner's thread
    bool m_closing = false;
    int m_counter = 0; // the next counter value; the session's own while it is busy
    std::function<void(const QString &)> m_beforeCommit;
    std::thread m_worker; // last: started once the rest is built
};
