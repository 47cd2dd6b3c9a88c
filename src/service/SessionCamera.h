#pragma once

#include "ServiceBackends.h"
#include "camera/EngineWindow.h"
#include "capture/CaptureSession.h"

#include <QImage>
#include <QSet>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

class CameraEngine;

namespace service {

// The camera for the web service, over the program's capture session and its camera
// engine binding.
//
// Photographs go through the session the capture window uses too, so the two never
// photograph at the same time: a client asking while one is on its way is answered
// "busy" at once. A client's photograph is made with its own options (the window's are
// put back right after it is queued), written by the session into the service's work
// folder in the private folder, read back into memory and removed there: nothing goes
// to the save folder. The naming counter moves on by the numbers it used.
//
// The camera: the capture window's while it has one open (SetWindowHasCamera), else a
// device of this object's own, opened while a client watches the preview or a
// photograph is on its way and closed when neither. Its preview frames are made JPEG
// files on a worker of this object's (owned and joined here), the newest frame only, and
// emitted on the owner's thread. Every call and signal is on the thread that made it,
// the session's owner; completions are called there too, never inside TakePhotograph
// except for an answer given at once ("busy", "no-camera").
class SessionCamera : public ServiceCamera
{
    Q_OBJECT
public:
    static constexpr int kPreviewQuality = 70;

    // workFolder: a folder only this user may enter, made (0700) when missing; files
    // left there by an earlier run are removed.
    SessionCamera(CaptureSession &session, const CameraEngine &engine, const QString &workFolder,
                  QObject *parent = nullptr);
    // Joins the encoder and closes the own device; results still on their way go nowhere.
    ~SessionCamera() override;

    bool Present() const override;
    bool Busy() const override;
    QSize FieldIn300ths() const override;
    void TakePhotograph(const CaptureOptions &options, CaptureDone done) override;
    void SetPreviewWanted(bool wanted) override;

    // The capture window opens (true) or has closed (false) the camera: the own device
    // is closed first, and opened again afterwards when a client still needs it.
    void SetWindowHasCamera(bool windowHasIt);
    // The engine is about to be unbound: the own device is closed and none is opened again.
    void Shutdown();

    // The session's options for a client's photograph (the capture window's, with the
    // client's colour, format, quality, resolution, crop and book mode, into the folder).
    static ::CaptureOptions SessionOptions(const ::CaptureOptions &window, const CaptureOptions &client,
                                           const QString &folder);

private:
    struct Request
    {
        CaptureOptions options;
        CaptureDone done;
    };

    void OnPhotographDone(const PhotographOutcome &outcome);
    void OnPendingChanged(int pending);
    void OnFrameReady();
    // Opens or closes the own device as the clients' needs and the window say.
    void UpdateDevice();
    void EncodeLoop();

    CaptureSession &m_session;
    const CameraEngine &m_engine;
    QString m_folder;
    EngineWindow m_engineWindow{platform::MessageHandle()};
    TvDevice m_ownDevice = 0;
    bool m_windowHasCamera = false;
    bool m_shutDown = false;
    bool m_previewWanted = false;
    bool m_busy = false;
    bool m_starting = false; // a photograph is being queued
    std::map<quint64, Request> m_requests; // photographs of clients on their way, by session id

    // Shared with the encoder.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QImage m_frameToEncode;
    bool m_closing = false;
    std::thread m_encoder; // last: started once the rest is built
};

} // namespace service
