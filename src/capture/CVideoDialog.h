#pragma once

#include "CaptureActivity.h"
#include "CaptureParameters.h"
#include "CaptureSession.h"
#include "ZadidIrur.h"
#include "camera/EngineWindow.h"
#include "widgets/CQDiaglog.h"

#include <QBasicTimer>
#include <QRect>
#include <QString>

#include <memory>
#include <set>

class CameraEngine;
struct CaptureLayout;
class QLabel;
class CGlobalNotice;
class CShutterSound;
class CThumNailPane;
class CVideoControl;
class QSizeGrip;

namespace settings {
class CIniFile;
}

// The capture window ("图像获取"): the camera's live picture on the left, the strip of
// this window's photographs in the middle (CThumNailPane) and the capture panel on the
// right (CVideoControl). It opens the camera when it initialises and carries out every
// capture command (msg::kCaptureCommand, CaptureCommand codes) and the engine's
// automatic capture (msg::kAutoCaptureFired); it offers a full-screen preview left
// with Esc or a double click. It can be resized and maximised down to its first size;
// the live picture grows with it, the strip and the panel keep their width. Closing it
// stops a burst and a recording and closes the camera, once.
//
// Photographs are taken by a CaptureSession: a click queues one and the preview goes
// on while it is made and saved on the session's worker; its one result puts the
// thumbnail in the strip, sounds the shutter and tells the main window, or, when
// nothing reached the disk, shows a short notice over the preview saying why. The
// panel's choices reach the session as values whenever they change.
//
// The engine presents preview frames on its own thread into the EngineWindow mailbox;
// the window paints the newest one when the UI gets to it, so the preview never holds
// the UI up. Everything else runs on the UI thread. Made and run modally by the main
// window, which gives it the folders, the naming method and itself as the receiver of
// msg::kCommand (codes 2, 3 and 4) before it is shown.
class CVideoDialog : public CQDiaglog
{
    Q_OBJECT
public:
    static constexpr int kTemplateId = 129;
    static constexpr int kNoticeTimerId = 1;
    static constexpr int kNoticeMs = 2000;
    // How long the notice of a photograph that was not saved stays.
    static constexpr int kFailureNoticeMs = 4000;
    // How often the recording's time and the burst's countdown move on.
    static constexpr int kActivityTickMs = 250;
    // The product id, vendor id and flag of every camera the engine looks for.
    struct CameraId
    {
        int product;
        int vendor;
        int flag;
    };
    static const CameraId kCameraIds[14];

    // The settings store, the engine, the shutter sound and the session must outlive
    // the window. Without a session the window makes one of its own.
    CVideoDialog(settings::CIniFile &settings, CaptureSession &session, const CameraEngine &engine,
                 CShutterSound &shutter, QWidget *parent = nullptr);
    CVideoDialog(settings::CIniFile &settings, const CameraEngine &engine, CShutterSound &shutter,
                 QWidget *parent = nullptr);
    ~CVideoDialog() override;

    void SetPictureFolder(const QString &folder);
    void SetRecordFolder(const QString &folder);
    void SetNamingMethod(int method);
    void SetMainWindow(platform::MessageHandle mainWindow) { m_mainWindow = std::move(mainWindow); }
    // The key that takes a photograph besides Space and Enter (a Qt::Key; F8 unless the
    // options dialog chose another, such as a foot pedal's).
    void SetShutterKey(int key) { m_shutterKey = key; }

    bool IsFullScreen() const { return m_fullScreen; }

    intptr_t OnMessage(const platform::Message &message) override;
    void done(int result) override;

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void OnEscape() override;
    void timerEvent(QTimerEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Preview;

    void OpenCamera();
    void ApplyParameters(const CaptureParameters &parameters);
    void OnPhotographDone(const PhotographOutcome &outcome);
    void ShowFailure(const QString &text);
    void PlaceFailureNotice(const CaptureLayout &layout);
    void EnableAutomaticModes();
    void Layout();
    // The window can be made larger (by its corner grip or the bar's maximise button)
    // down to its first size; the live picture takes what it gains.
    void AllowResizing();
    void PlaceSizeGrip();
    // The shutter keys, wherever the focus is in the window (full screen too): a press
    // is the click of 拍照, once however long the key is held, and neither it nor its
    // release reaches the focused control, so a focused 拍照 is not pressed twice.
    bool OnShutterKey(const QKeyEvent &event);
    QWidget *FocusedControlInSight() const;
    void KeepClicksFromTakingTheFocus();
    void OnCaptureCommand(int code, intptr_t lparam);
    void RunCaptureCommand(int code, intptr_t lparam);
    // What the live picture shows over the camera's picture: a recording's red mark and
    // time, a burst's count and countdown.
    CaptureActivity Activity() const;
    void ShowActivity();
    void Photograph(bool twoFaces);
    void SwitchCamera();
    void StartRecording();
    void EnterFullScreen();
    void LeaveFullScreen();
    void LeaveFullScreenRequest();
    // Burst and recording stopped, camera closed, engine released: once.
    void Shutdown();

    settings::CIniFile &m_settings;
    std::unique_ptr<CaptureSession> m_ownSession;
    CaptureSession &m_session;
    const CameraEngine &m_engine;
    CShutterSound &m_shutter;
    EngineWindow m_engineWindow{Handle()};
    platform::MessageHandle m_mainWindow;
    std::set<quint64> m_photographs; // asked for here, result not yet come
    TvDevice m_device = 0;
    CVideoControl *m_panel = nullptr;
    CThumNailPane *m_thumbnails = nullptr;
    Preview *m_preview = nullptr;
    QSizeGrip *m_sizeGrip = nullptr;
    int m_shutterKey;
    int m_cameraIndex = 0;
    bool m_autoCrop = false;
    bool m_autoCapture = false;
    bool m_fullScreen = false;
    QRect m_savedRect{0, 0, 0, 0};
    CGlobalNotice *m_notice = nullptr;
    QBasicTimer m_noticeTimer;
    QLabel *m_failureNotice = nullptr;
    QBasicTimer m_failureTimer;
    QBasicTimer m_activityTimer;
    bool m_shutDown = false;
};
