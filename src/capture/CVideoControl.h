#pragma once

#include "CaptureActivity.h"
#include "CaptureParameters.h"
#include "ZadidIrur.h"
#include "platform/MessageTarget.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QWidget>

class CameraEngine;
class CVideoCtrlPage;
namespace settings {
class CIniFile;
}

// The capture panel on the right of the capture window: twelve buttons and four check
// boxes that become capture commands for the window (msg::kCaptureCommand), the burst
// timer, the recording and burst toggles with their captions, automatic crop and
// capture and the region selection straight on the engine, and below them the two
// option tabs (CVideoCtrlPage). Whenever one of its choices or its option page's
// changes, it says so with ParametersChanged, carrying all of them as values; nothing
// reads its widgets back. A line under the boxes shows photographs on their way.
//
// Burst and recording are stopped by their own buttons, by msg::kCaptureSettingChanging
// from the option page, and by the window (camera switch, close). Owned and placed by
// the capture window; UI thread (the burst timer is a timer of this window, so a burst
// photograph never overlaps another command).
class QLabel;

class CVideoControl : public QWidget, public platform::MessageTarget
{
    Q_OBJECT
public:
    static constexpr int kTemplateId = 113;
    static constexpr int kBurstTimerId = 1;
    static constexpr int kPageTop = 180;
    enum ControlId {
        kPhotograph = 1000,
        kBurst = 1003,
        kZoomIn = 1004,
        kZoomOut = 1005,
        kRotateLeft = 1006,
        kRotateRight = 1007,
        kBothFaces = 1031,
        kRecord = 1014,
        kSwitchCamera = 1044,
        kDelete = 1032,
        kSelectRegion = 1033,
        kFullScreen = 1030,
        kAutoCrop = 1008,
        kAutoCapture = 1013,
        kRemoveBackground = 1009,
        kBookMode = 1010,
        kProgress = 1099, // the line saying photographs are on their way
    };

    // window receives the capture commands; it must outlive the panel.
    CVideoControl(const CameraEngine &engine, platform::MessageTarget *window, QWidget *parent = nullptr);

    // Where the book mode box keeps its state between capture windows; given before
    // Create. Without it the box starts unticked and is not kept.
    void SetSettings(settings::CIniFile *settings) { m_settings = settings; }
    // Builds the panel once as a child of parent.
    bool Create(QWidget *parent);
    // The camera the window has opened (after start and every switch); handed on to
    // every option tab.
    void SetDevice(TvDevice device, int cameraIndex);
    TvDevice Device() const { return m_device; }
    int CameraIndex() const { return m_cameraIndex; }
    CVideoCtrlPage *Page() const { return m_page; }

    bool IsBursting() const { return m_burst; }
    bool IsRecording() const { return m_recording; }
    // The recording's running time and the burst's count and countdown, as now.
    CaptureActivity Activity() const;
    // Stop a running burst or recording as their buttons do; nothing when not running.
    void StopBurst();
    void StopRecording();

    // The choices as they are now (updated as they change).
    const CaptureParameters &Parameters() const { return m_parameters; }
    // Shows how many photographs are still being made and saved (none: nothing shown).
    void SetPhotographsOnTheirWay(int count);
    intptr_t OnMessage(const platform::Message &message) override;

signals:
    void ParametersChanged(const CaptureParameters &parameters);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void OnInitDialog();
    void OnButton(int id);
    void ToggleBurst();
    void ToggleRecording();
    // One photograph of the burst, counted and timed for the countdown.
    void BurstShot();
    void OnAutoCrop(bool checked);
    void OnAutoCapture(bool checked);
    void SendCommand(int code, intptr_t lparam = 0);
    void SetCaption(int id, const char *caption);
    void PlacePage();
    // Takes the choices from the widgets after one of them changed, and tells.
    void RefreshParameters();

    const CameraEngine &m_engine;
    platform::MessageTarget *m_window;
    CaptureParameters m_parameters;
    QLabel *m_progress = nullptr;
    settings::CIniFile *m_settings = nullptr;
    CVideoCtrlPage *m_page = nullptr;
    TvDevice m_device = 0;
    int m_cameraIndex = 0;
    bool m_recording = false;
    bool m_burst = false;
    QBasicTimer m_burstTimer;
    QElapsedTimer m_recordingClock; // since the recording started
    QElapsedTimer m_burstClock;     // since the burst's last photograph
    int m_burstIntervalMs = 0;
    int m_burstTaken = 0;
    bool m_created = false;
};
