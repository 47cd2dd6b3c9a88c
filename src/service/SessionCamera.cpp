/*
 * Takes photographs for clients through the shared CaptureSession, and encodes preview frames as
 * JPEG on a thread of its own. TakePhotograph files each request under the session's id;
 * OnPhotographDone finds it again, loads the pictures into memory and calls the completion.
 * UpdateDevice opens and closes the device this object owns, and is called after each change to
 * the flags that decide whether one is needed. Frames pass from OnFrameReady to EncodeLoop through
 * the single slot m_frameToEncode, which m_mutex guards together with m_closing.
 */
#include "SessionCamera.h"

#include "camera/CameraEngine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <sys/stat.h>

namespace service {

namespace {

// The camera's field as scanning programs are told it: a sheet of A4 held upright, the
// page the camera is set up for, in 1/300 inch.
constexpr QSize kField(2480, 3508);

ServiceFailure Failure(const char *code, const QString &message) { return {QString::fromLatin1(code), message}; }

QString FailureMessage(CaptureFailure failure)
{
    switch (failure) {
    case CaptureFailure::NoPicture:
        return QStringLiteral("the camera gave no picture");
    case CaptureFailure::DiskFull:
        return QStringLiteral("the disk is full");
    default:
        return QStringLiteral("the photograph could not be made");
    }
}

// Makes the folder (0700) and empties it of plain files an earlier run left; links
// and folders in it are left alone.
bool PrepareFolder(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (!entry.isSymLink())
            QFile::remove(entry.absoluteFilePath());
    return true;
}

} // namespace

SessionCamera::SessionCamera(CaptureSession &session, const CameraEngine &engine, const QString &workFolder,
                             QObject *parent)
    : ServiceCamera(parent), m_session(session), m_engine(engine), m_folder(workFolder)
{
    PrepareFolder(m_folder);
    connect(&m_session, &CaptureSession::PhotographDone, this, &SessionCamera::OnPhotographDone);
    connect(&m_session, &CaptureSession::PendingChanged, this, &SessionCamera::OnPendingChanged);
    connect(&m_engineWindow, &EngineWindow::FrameReady, this, &SessionCamera::OnFrameReady);
    // Starts from the session's present state, so that OnPendingChanged reports only real changes.
    m_busy = m_session.Pending() > 0;
    m_encoder = std::thread([this] { EncodeLoop(); });
}

SessionCamera::~SessionCamera()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
    // Joined before Shutdown and before any member goes, because EncodeLoop uses the mutex, the
    // slot and this object.
    m_encoder.join();
    Shutdown();
}

bool SessionCamera::Present() const
{
    // True with a device already open in the session, or when the engine is able to create one.
    return !m_shutDown && m_engine.IsBound() && (m_session.Device() != 0 || m_engine.HasCreateVideoDevice());
}

bool SessionCamera::Busy() const { return m_session.Pending() > 0; }

QSize SessionCamera::FieldIn300ths() const { return kField; }

::CaptureOptions SessionCamera::SessionOptions(const ::CaptureOptions &window, const CaptureOptions &client,
                                               const QString &folder)
{
    ::CaptureOptions o = window;
    // The window's options are the base, so whatever is not set here keeps the window's value. Any
    // format but "png" becomes jpg.
    o.pictureExtension = client.format == "png" ? QStringLiteral("png") : QStringLiteral("jpg");
    o.colourMode = client.colour == CaptureOptions::Colour::BlackWhite ? 0
        : client.colour == CaptureOptions::Colour::Grey                ? 1
                                                                       : 2;
    o.quality = client.quality;
    o.dpi = client.dpi;
    o.autoCrop = client.crop || client.flatten; // the engine flattens what it cuts out
    o.removeBackground = false;
    o.bookMode = client.bookMode;
    o.namingMethod = 2; // plain numbers: the names mean nothing outside the work folder
    o.pictureFolder = folder;
    return o;
}

void SessionCamera::TakePhotograph(const CaptureOptions &options, CaptureDone done)
{
    if (!Present()) {
        done({false, Failure("no-camera", QStringLiteral("no camera is available")), {}});
        return;
    }
    // Counts the capture window's photographs too, as they go through the same session.
    if (Busy()) {
        done({false, Failure("busy", QStringLiteral("a photograph is being taken")), {}});
        return;
    }
    // The folder is prepared again only when it has vanished, since PrepareFolder also deletes the
    // files in it.
    if (!QFileInfo(m_folder).isDir() && !PrepareFolder(m_folder)) {
        done({false, Failure("failed", QStringLiteral("the service's work folder cannot be made")), {}});
        return;
    }
    // The request is not yet in m_requests, so without this flag UpdateDevice would see no need
    // for a device.
    m_starting = true; // the device is opened for this photograph
    UpdateDevice();
    m_starting = false;
    if (m_session.Device() == 0) {
        UpdateDevice();
        done({false, Failure("no-camera", QStringLiteral("the camera cannot be opened")), {}});
        return;
    }
    // Set only on the device opened here; one the window opened is left as it is.
    if (m_ownDevice)
        m_engine.EnableAutoCrop(m_ownDevice, options.crop || options.flatten ? 1 : 0);
    // The session is shared with the window, so the client's options are in force just for the
    // Photograph call and the window's are put back at once.
    const ::CaptureOptions window = m_session.Options();
    m_session.SetOptions(SessionOptions(window, options, m_folder));
    const quint64 id = m_session.Photograph(options.twoFaces);
    m_session.SetOptions(window);
    // From here the entry keeps the device needed. PhotographDone for this id must come after this
    // line, or it would be taken for the window's.
    m_requests[id] = {options, std::move(done)};
}

void SessionCamera::OnPhotographDone(const PhotographOutcome &outcome)
{
    const auto found = m_requests.find(outcome.id);
    if (found == m_requests.end())
        return; // the capture window's
    // Taken out of the map before UpdateDevice, so that a finished request no longer holds the
    // device open, and before the completion, which may ask for another photograph.
    Request request = std::move(found->second);
    m_requests.erase(found);

    CaptureOutcome result;
    const QByteArray mime = MimeTypeOfFormat(request.options.format);
    for (const QString &path : outcome.paths) {
        QFile file(path);
        ServicePicture picture;
        if (file.open(QIODevice::ReadOnly))
            picture.bytes = file.readAll();
        file.close();
        // Removed whether or not it could be read; from here the picture exists only in memory.
        QFile::remove(path);
        QImageReader reader(nullptr);
        QBuffer buffer(&picture.bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        // Read from the picture's header, without decoding the pixels.
        picture.size = reader.size();
        picture.mimeType = mime;
        picture.dpi = request.options.dpi;
        if (!picture.bytes.isEmpty())
            result.pictures << picture;
    }
    // All or nothing: if one of two faces cannot be read, 1 differs from 2, the other face is
    // dropped and the request fails.
    result.ok = outcome.Saved() && result.pictures.size() == outcome.paths.size();
    if (!result.ok) {
        result.pictures.clear();
        result.failure = outcome.failure == CaptureFailure::NoPicture
            ? Failure("no-picture", FailureMessage(outcome.failure))
            : Failure("failed", FailureMessage(outcome.failure));
    }
    UpdateDevice();
    request.done(result);
}

void SessionCamera::OnPendingChanged(int pending)
{
    // Only the step between idle and busy is signalled; going from 1 to 2 pending photographs is
    // not.
    const bool busy = pending > 0;
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void SessionCamera::SetPreviewWanted(bool wanted)
{
    m_previewWanted = wanted;
    UpdateDevice();
}

void SessionCamera::SetWindowHasCamera(bool windowHasIt)
{
    if (windowHasIt && m_ownDevice) {
        // The own device's photographs are made before the window takes the camera.
        m_session.WaitForIdle();
    }
    m_windowHasCamera = windowHasIt;
    UpdateDevice();
}

void SessionCamera::Shutdown()
{
    // Nothing resets this flag, so Present stays false and UpdateDevice opens no device again. The
    // wait below matters because UpdateDevice does not close a device while photographs are
    // pending.
    m_shutDown = true;
    if (m_ownDevice)
        m_session.WaitForIdle();
    UpdateDevice();
}

// Brings the own device into line with the flags, and does nothing when it already is. A device
// the window gave the session is neither replaced nor closed.
void SessionCamera::UpdateDevice()
{
    const bool needed = !m_shutDown && !m_windowHasCamera && (m_previewWanted || m_starting || !m_requests.empty());
    if (needed && !m_ownDevice && m_session.Device() == 0 && m_engine.IsBound()) {
        m_engine.InitStack();
        m_ownDevice = m_engine.CreateVideoDevice(0, 0, m_engineWindow.Window());
        if (m_ownDevice) {
            m_engine.StartPreview(m_ownDevice);
            m_session.SetDevice(m_ownDevice);
        } else {
            // Balances InitStack when no device came of it.
            m_engine.UnInitStack();
        }
    } else if (!needed && m_ownDevice && m_session.Pending() == 0) {
        // The session lets go of the handle before it is closed; if the session already has
        // another device, that one stays.
        if (m_session.Device() == m_ownDevice)
            m_session.SetDevice(0);
        m_engine.CloseVideoDevice(m_ownDevice);
        m_engine.UnInitStack();
        m_ownDevice = 0;
    }
}

void SessionCamera::OnFrameReady()
{
    // Taken even when nobody watches, and then dropped.
    const QImage frame = m_engineWindow.TakeFrame();
    if (!m_previewWanted || frame.isNull())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_frameToEncode = frame; // a frame not yet encoded is replaced by the newer one
    }
    m_wake.notify_one();
}

void SessionCamera::EncodeLoop()
{
    for (;;) {
        QImage frame;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || !m_frameToEncode.isNull(); });
            // Closing comes before a waiting frame, which is then left unencoded.
            if (m_closing)
                return;
            // The swap leaves the slot null, so the next wait lasts until a new frame arrives.
            frame.swap(m_frameToEncode);
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(kPreviewQuality);
        if (!writer.write(frame))
            continue;
        frame = QImage(); // the engine's mailbox may write into these pixels again
        // Handed to this object's own thread, where m_previewWanted is changed and can be read
        // without the lock. It is tested again there because the preview may have stopped during
        // encoding.
        QMetaObject::invokeMethod(
            this,
            [this, jpeg] {
                if (m_previewWanted)
                    emit previewFrame(jpeg);
            },
            Qt::QueuedConnection);
    }
}

} // namespace service
