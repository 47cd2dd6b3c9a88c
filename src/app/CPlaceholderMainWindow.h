#pragma once

#include "camera/CameraEngine.h"
#include "camera/EngineWindow.h"
#include "capture/CShutterSound.h"
#include "capture/TakePhotograph.h"
#include "platform/MessageTarget.h"
#include "settings/MainSettings.h"

#include <QImage>
#include <QWidget>

class AppContext;
class QLabel;
class QPushButton;

// Stands in for the main window until it exists: it does the main window's start-up
// work (settings, save folders, the camera engine binding, the recognition flag), shows
// the first camera's live picture and takes photographs into the picture folder, and
// opens the capture window ("影像采集"), so the whole capture path can be tried. It
// receives msg::kCommand from the capture window and shows a status line for it.
// Owned by CTervioApp, UI thread.
class CPlaceholderMainWindow : public QWidget, public platform::MessageTarget
{
    Q_OBJECT
public:
    explicit CPlaceholderMainWindow(AppContext &context, QWidget *parent = nullptr);
    ~CPlaceholderMainWindow() override;

    intptr_t OnMessage(const platform::Message &message) override;
    // The close sequence: camera closed, work folder removed, then the engine unbound.
    void Shutdown();

    const settings::MainSettings &Settings() const { return m_settings; }

private:
    class Preview;

    void OpenCamera();
    void CloseCamera();
    void TakePicture();
    void OpenCaptureWindow();
    void ShowStatus(const QString &line);

    AppContext &m_context;
    settings::MainSettings m_settings;
    CameraEngine m_engine;
    EngineWindow m_engineWindow{Handle()};
    FixedCaptureParameters m_captureParameters; // plain choices until the capture panel exists
    CaptureContext m_captureContext;
    TvDevice m_device = 0;
    QLabel *m_folders = nullptr;
    QLabel *m_status = nullptr;
    Preview *m_preview = nullptr;
    QPushButton *m_capture = nullptr;
    CShutterSound m_shutter;
    bool m_shutDown = false;
};
