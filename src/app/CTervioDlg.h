#pragma once

#include "CardReaderPresence.h"
#include "ConsentWindows.h"
#include "capture/CShutterSound.h"
#include "capture/CaptureSession.h"
#include "idcard/CUsbDeviceWatcher.h"
#include "platform/RuntimeLibrary.h"
#include "settings/MainSettings.h"
#include "widgets/CQDiaglog.h"

#include <future>
#include <memory>

class AppContext;
class BarcodeLibrary;
class CameraEngine;
class CMainTool;
class CQDirPane;
class CQExplorerView;
class QFileSystemWatcher;
namespace service {
class ProgramDocuments;
class SessionCamera;
class WebService;
} // namespace service

// The program's main window: a framed dialog over the whole work area with the tool bar
// along its top and the explorer workspace below it (folder tree on the left, file list
// and picture properties on the right). It binds the camera engine and the barcode
// library for the whole run, holds the settings the other windows are opened with,
// carries out the tool bar's commands and relays the program's notifications
// (msg::kCommand) between panes. It shows the identity card command while a card
// reader is on the USB bus or the card feed folder exists, watching both.
//
// Run modally by CTervioApp; the engine bindings are lent by it and unbound here when
// the window closes, after everything that could still call them is gone. The engine
// libraries are large (OpenCV, FFmpeg and Tesseract come with the camera engine): they
// are mapped on a thread of their own while the window first shows itself, and bound,
// with the panes that need them made, right after its first paint. UI thread.
class CTervioDlg : public CQDiaglog
{
    Q_OBJECT
public:
    // Control ids of the children.
    enum ControlId { kDirPaneId = 105, kExplorerViewId = 107, kToolBarId = 109 };
    static constexpr int kDirPaneWidth = 200;

    // Reads the settings and makes the save folders; the rest is done when it is shown.
    CTervioDlg(AppContext &context, CameraEngine &engine, BarcodeLibrary &barcodes, QWidget *parent = nullptr);
    ~CTervioDlg() override;

    static const QString kTitle;

    // Binds the engines, notes whether text recognition is available and makes the
    // panes (completing the window first if the first paint has not yet done so). Runs
    // once, when the engines are loaded after the first paint (or before the first
    // command that needs it); later calls do nothing.
    void FinishStartup();
    bool IsStarted() const { return m_started; }
    // The web service while it runs (null when off or its port could not be had).
    service::WebService *Service() const { return m_service.get(); }

    void LayoutFrame() override;
    intptr_t OnMessage(const platform::Message &message) override;
    // Ends the window with its closing order: the recognition work folder removed, the
    // panes and the tool bar destroyed, the USB and feed watching stopped, the web
    // service stopped, then the barcode library and the camera engine unbound.
    void done(int result) override;

protected:
    void OnInitDialog() override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Right after the first paint: fills the folder tree, sets the icon and starts
    // mapping the engine libraries on their own thread; FinishStartup follows.
    void AfterFirstPaint();
    // What the first frame can do without, done once: the folder tree rooted at the
    // save folder and the window icon.
    void CompleteWindow();
    void OnToolCommand(int commandId);
    // Roots the folder tree at the save folder anew and selects the folder in it.
    void ShowSaveFolder(const QString &folder);
    void OpenCaptureWindow();
    void OpenPdfComposer();
    void OpenIdCardDialog();
    // Runs the options dialog; confirmed values are stored and take effect at once.
    void OpenOptions();
    // The shutter key the settings name (F8 when they name none or no usable key).
    int ShutterKey() const;
    // Opens the USB device watch and looks for the reader on a thread of its own.
    void ProbeUsb();
    // Watches the reader coming and going, from what the probe found.
    void WatchCardReader();
    void OnFeedParentChanged();
    void ShowIdCardCell();
    void ShowWindowMenu(const QPoint &position);
    void RunAboutBox();
    // Starts the web service when the settings turn it on (after the engine is bound),
    // or stops it; StopService leaves nothing that could call into the engine.
    void StartService();
    void StopService();
    void Close();

    AppContext &m_context;
    CameraEngine &m_engine;
    BarcodeLibrary &m_barcodes;
    // The folder tree pane and the explorer view; none until they are made, and
    // whatever needs them does nothing meanwhile.
    CQDirPane *m_dirPane = nullptr;
    CQExplorerView *m_explorerView = nullptr;
    CMainTool *m_toolBar = nullptr;
    int m_explorerLeft = kDirPaneWidth;
    bool m_workspaceExpanded = false;
    settings::MainSettings m_settings;
    struct UsbProbe
    {
        CUsbDeviceWatcher::Monitor monitor;
        bool readerFound = false;
    };
    std::future<UsbProbe> m_usbProbe;
    CUsbDeviceWatcher *m_usbWatcher = nullptr;
    QFileSystemWatcher *m_feedWatcher = nullptr;
    QString m_feedFolder;
    CardReaderPresence m_cardReader{false, false};
    CShutterSound m_shutter; // the capture window plays it after every photograph
    // Every photograph and recording of the program is taken by this session (the
    // capture window's included); joined before the engine is unbound.
    std::unique_ptr<CaptureSession> m_session;
    bool m_captureWindowOpen = false;
    // The web service and what it calls, while the settings turn it on; gone before the
    // session and the engine (declared after the session, so destroyed before it too).
    std::unique_ptr<ConsentWindows> m_consentWindows;
    std::unique_ptr<service::SessionCamera> m_serviceCamera;
    std::unique_ptr<service::ProgramDocuments> m_serviceDocuments;
    std::unique_ptr<service::WebService> m_service;
    std::unique_ptr<platform::LibraryPreload> m_preload;
    bool m_startQueued = false;
    bool m_treeFilled = false;
    bool m_windowCompleted = false;
    bool m_started = false;
    bool m_closed = false;
};
