#include "CTervioDlg.h"

#include "CAboutDlg.h"
#include "CMainTool.h"
#include "ProgramIcon.h"
#include "RdCard.h"
#include "barcode/BarcodeLibrary.h"
#include "camera/CameraEngine.h"
#include "capture/CVideoDialog.h"
#include "composer/CPDFDlg.h"
#include "explorer/CExplorerListView.h"
#include "explorer/CExplorerTreeView.h"
#include "explorer/CQDirPane.h"
#include "explorer/CQExplorerView.h"
#include "idcard/CIDCardDlg.h"
#include "idcard/CIdCardReader.h"
#include "idcard/CUsbDeviceWatcher.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "prefs/COPtionDlg.h"
#include "prefs/ShutterKey.h"
#include "settings/AppContext.h"
#include "service/ProgramDocuments.h"
#include "service/ServicePaths.h"
#include "service/ServiceSettings.h"
#include "service/SessionCamera.h"
#include "service/WebService.h"
#include "settings/OcrLanguageTable.h"
#include "settings/SettingsKeys.h"
#include "sound/Sound.h"
#include "viewer/CQPicProperty.h"
#include "widgets/CDSButton.h"
#include "widgets/CToolCellButton.h"
#include "widgets/CXWinBar.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMenu>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace {

// The tool bar as the main window sets it up.
constexpr int kToolBarHeight = 85;
constexpr int kToolCellSize = 60;
constexpr int kToolLeftMargin = 30;
constexpr int kToolTopMargin = 6;

} // namespace

const char kTitleText[] = QT_TRANSLATE_NOOP("CTervioDlg", "Lumo影像扫描仪软件");
const QString CTervioDlg::kTitle = QString::fromUtf8(kTitleText);

CTervioDlg::CTervioDlg(AppContext &context, CameraEngine &engine, BarcodeLibrary &barcodes, QWidget *parent)
    : CQDiaglog(parent), m_context(context), m_engine(engine), m_barcodes(barcodes)
{
    // The program's main window, not a dialog of another: the task bar lists it and the
    // window manager lets it be minimised.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Known from the start, so that the bar can draw the title ahead of the first paint.
    setWindowTitle(tr(kTitleText));
    setAccessibleName(windowTitle());
    m_settings.Load(m_context.Settings());
    m_session = std::make_unique<CaptureSession>(m_context.Settings(), m_engine);
    // A photograph saved after its capture window closed still shows in the file list.
    connect(m_session.get(), &CaptureSession::PhotographDone, this, [this](const PhotographOutcome &outcome) {
        if (!m_captureWindowOpen && !outcome.paths.isEmpty())
            ShowSaveFolder(m_settings.PictureFolder());
    });
}

CTervioDlg::~CTervioDlg()
{
    Close();
}

void CTervioDlg::OnInitDialog()
{
    CQDiaglog::OnInitDialog();

    m_toolBar = new CMainTool(this);
    platform::SetDlgItemId(m_toolBar, kToolBarId);
    m_toolBar->SetCellSize(kToolCellSize);
    m_toolBar->SetBarHeight(kToolBarHeight);
    m_toolBar->SetLeftMargin(kToolLeftMargin);
    m_toolBar->SetTopMargin(kToolTopMargin);
    // The cell pictures are made on a worker while the panes are built, and so is the
    // USB side of the card reader's watch.
    m_toolBar->PrepareCellPictures();
    ProbeUsb();

    // A frameless window has no system menu: the about box is offered by the bar.
    WinBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(WinBar(), &QWidget::customContextMenuRequested, this, &CTervioDlg::ShowWindowMenu);

    m_dirPane = new CQDirPane(this);
    m_dirPane->SetMainWindow(this);
    m_dirPane->show();

    m_explorerView = new CQExplorerView(this);
    m_explorerView->FileList()->SetMainWindow(Handle());
    m_explorerView->show();

    WatchCardReader();
    m_toolBar->AddCommandCells();
    if (!m_cardReader.IsPresent())
        m_toolBar->SetIdCardCellVisible(false);
    m_toolBar->show();
    // Tab goes as the eye does: the window bar, the tool cells left to right, the folder
    // tree, the file list, the picture pane.
    QWidget *previous = WinBar()->Button(CXWinBar::kMaximiseId);
    for (int i = 0; i < m_toolBar->CellCount(); ++i) {
        QWidget::setTabOrder(previous, m_toolBar->Cell(i).Button());
        previous = m_toolBar->Cell(i).Button();
    }
    QWidget::setTabOrder(previous, m_dirPane->Tree());

    if (!IsMaximised())
        platform::SendMessage(this, msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
    LayoutFrame();
}

void CTervioDlg::paintEvent(QPaintEvent *event)
{
    CQDiaglog::paintEvent(event);
    if (!m_startQueued && !m_closed) {
        m_startQueued = true;
        QMetaObject::invokeMethod(this, &CTervioDlg::AfterFirstPaint, Qt::QueuedConnection);
    }
}

void CTervioDlg::CompleteWindow()
{
    if (m_windowCompleted)
        return;
    m_windowCompleted = true;
    if (!m_treeFilled)
        ShowSaveFolder(m_settings.PictureFolder());
    setWindowIcon(ProgramIcon());
}

void CTervioDlg::AfterFirstPaint()
{
    if (m_closed)
        return;
    // What the first frame can do without: the folder tree (reading the icon theme
    // takes longer than the rest of the tree), the window's icon in its sizes.
    CompleteWindow();
    // The engines are mapped on a thread of their own once the first paint has reached
    // the screen, and bound when they are there. A library load holds the loader's lock
    // from start to end, and the window's own painting needs that lock (Qt's plugins
    // bind their symbols as they are first called): started any earlier, the load would
    // hold the first paint back.
    if (m_started || m_preload)
        return;
    m_preload = std::make_unique<platform::LibraryPreload>(
        std::initializer_list<QString>{QStringLiteral("ZadidIrur"), QStringLiteral("XBarcodeKit"),
                                       QString::fromLatin1(sound::kModuleName)},
        [this] { QMetaObject::invokeMethod(this, &CTervioDlg::FinishStartup, Qt::QueuedConnection); });
}

void CTervioDlg::FinishStartup()
{
    if (m_started || m_closed)
        return;
    m_started = true;
    CompleteWindow();
    m_engine.Bind();
    m_barcodes.Bind();
    m_context.SetOcrAvailable(m_engine.OCRisSupport() != 0);
    if (m_explorerView) {
        CQPicProperty *pane = m_explorerView->PropertyPane();
        pane->AttachEngines(m_engine, m_barcodes, m_context.OcrAvailable(), m_context.OcrWorkFolder());
        // The language chosen in an earlier run holds from the start, not only once the
        // options are confirmed again.
        pane->ApplyOcrLanguage(OcrLanguageKey(m_settings.ocrLanguage));
    }
    StartService();
    LayoutFrame();
}

void CTervioDlg::StartService()
{
    StopService();
    if (m_closed || !m_started || !service::ReadServiceSettings(m_context.Settings()).enabled)
        return;
    m_consentWindows = std::make_unique<ConsentWindows>();
    m_serviceCamera = std::make_unique<service::SessionCamera>(
        *m_session, m_engine, service::PrivateFolder() + QStringLiteral("service-pictures"));
    m_serviceCamera->SetWindowHasCamera(m_captureWindowOpen);
    m_serviceDocuments = std::make_unique<service::ProgramDocuments>(
        m_barcodes, service::PrivateFolder() + QStringLiteral("service-work"));
    service::ServiceParts parts;
    parts.camera = m_serviceCamera.get();
    parts.documents = m_serviceDocuments.get();
    parts.prompt = m_consentWindows.get();
    m_service = service::StartConfiguredService(m_context.Settings(), parts);
    if (!m_service)
        StopService();
}

void CTervioDlg::StopService()
{
    // The service first (it calls the rest), then its camera, which closes its device.
    m_service.reset();
    if (m_serviceCamera)
        m_serviceCamera->Shutdown();
    m_serviceCamera.reset();
    m_serviceDocuments.reset(); // finishes the work under way
    m_consentWindows.reset();
}

void CTervioDlg::ProbeUsb()
{
    if (m_usbProbe.valid())
        return;
    m_usbProbe = std::async(std::launch::async, [] {
        // Watching starts before detection, so a reader plugged in meanwhile is not missed.
        UsbProbe probe;
        probe.monitor = CUsbDeviceWatcher::OpenMonitor();
        probe.readerFound = CIdCardReader().DetectReader();
        return probe;
    });
}

void CTervioDlg::WatchCardReader()
{
    // The card feed folder stands in for a reader while it exists; watching its parent
    // sees it made and removed.
    const QString feed = qEnvironmentVariable(RDCARD_FEED_ENV);
    if (!feed.isEmpty()) {
        const QFileInfo info(QDir::cleanPath(feed)); // "feed/" names the same folder as "feed"
        m_feedFolder = info.absoluteFilePath();
        m_feedWatcher = new QFileSystemWatcher(this);
        if (QFileInfo(info.absolutePath()).isDir())
            m_feedWatcher->addPath(info.absolutePath());
        connect(m_feedWatcher, &QFileSystemWatcher::directoryChanged, this, &CTervioDlg::OnFeedParentChanged);
    }
    m_usbWatcher = new CUsbDeviceWatcher(this);
    connect(m_usbWatcher, &CUsbDeviceWatcher::DeviceArrived, this, [this](const QString &instanceId) {
        if (m_cardReader.OnUsbDeviceArrived(instanceId))
            ShowIdCardCell();
    });
    connect(m_usbWatcher, &CUsbDeviceWatcher::DeviceRemoved, this, [this](const QString &instanceId) {
        if (m_cardReader.OnUsbDeviceRemoved(instanceId))
            ShowIdCardCell();
    });
    ProbeUsb();
    UsbProbe probe = m_usbProbe.get();
    m_usbWatcher->Start(std::move(probe.monitor));
    const bool feedExists = !m_feedFolder.isEmpty() && QFileInfo(m_feedFolder).isDir();
    m_cardReader = CardReaderPresence(probe.readerFound, feedExists);
}

void CTervioDlg::OnFeedParentChanged()
{
    if (m_cardReader.SetFeedExists(QFileInfo(m_feedFolder).isDir()))
        ShowIdCardCell();
}

void CTervioDlg::ShowIdCardCell()
{
    if (m_toolBar)
        m_toolBar->SetIdCardCellVisible(m_cardReader.IsPresent());
}

void CTervioDlg::LayoutFrame()
{
    CQDiaglog::LayoutFrame();
    const QRect inner = InnerArea();
    const int barHeight = m_toolBar ? m_toolBar->BarHeight() : 0;
    const int paneTop = inner.top() + barHeight;
    const int paneHeight = std::max(inner.height() - barHeight, 0);
    if (m_toolBar)
        m_toolBar->setGeometry(inner.left(), inner.top(), inner.width(), barHeight);
    if (m_dirPane)
        m_dirPane->setGeometry(inner.left(), paneTop, kDirPaneWidth, paneHeight);
    // The explorer view starts where the directory pane ends, so neither covers the other.
    if (m_explorerView)
        m_explorerView->setGeometry(inner.left() + m_explorerLeft, paneTop,
                                    std::max(inner.width() - kDirPaneWidth, 0), paneHeight);
}

intptr_t CTervioDlg::OnMessage(const platform::Message &message)
{
    if (message.id == msg::kCommand) {
        switch (message.wparam) {
        case msg::kCommandToolCell:
            OnToolCommand(static_cast<int>(message.lparam));
            break;
        case msg::kCommandShowPicture:
            if (m_explorerView)
                m_explorerView->PropertyPane()->ShowPicture(message.text);
            break;
        case msg::kCommandPictureSaved:
            ShowSaveFolder(m_settings.PictureFolder());
            break;
        case msg::kCommandRecordingStarted:
            ShowSaveFolder(m_settings.RecordFolder());
            break;
        case msg::kCommandFileDeleted:
            if (m_dirPane)
                m_dirPane->Renavigate();
            break;
        default:
            break;
        }
        return 0;
    }
    if (message.id == msg::kFolderSelected) {
        // The file list takes its icons from the file names itself; nothing to renew.
        return 0;
    }
    return CQDiaglog::OnMessage(message);
}

void CTervioDlg::OnToolCommand(int commandId)
{
    FinishStartup();
    switch (commandId) {
    case msg::kToolCapture:
        OpenCaptureWindow();
        break;
    case msg::kToolOpenFolder:
        // The folder tree opens its current folder; without it that is the picture folder.
        if (m_dirPane)
            m_dirPane->ExploreCurrent();
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_settings.PictureFolder()));
        break;
    case msg::kToolWorkspace:
        if (m_explorerView) {
            m_workspaceExpanded = !m_workspaceExpanded;
            m_explorerView->SetPropertyPaneExpanded(m_workspaceExpanded);
        }
        break;
    case msg::kToolRotateLeft:
        if (m_explorerView)
            m_explorerView->PropertyPane()->RotatePictureLeft();
        break;
    case msg::kToolRotateRight:
        if (m_explorerView)
            m_explorerView->PropertyPane()->RotatePictureRight();
        break;
    case msg::kToolPdf:
        OpenPdfComposer();
        break;
    case msg::kToolIdCard:
        OpenIdCardDialog();
        break;
    case msg::kToolOptions:
        OpenOptions();
        break;
    default:
        break;
    }
}

void CTervioDlg::ShowSaveFolder(const QString &folder)
{
    if (!m_dirPane)
        return;
    m_treeFilled = true;
    if (m_explorerView)
        m_dirPane->LinkFileList(m_explorerView->FileList());
    m_dirPane->SetRootPath(m_settings.saveRoot);
    m_dirPane->NavigateTo(folder);
}

void CTervioDlg::OpenCaptureWindow()
{
    // The window takes the camera from the web service while it is open.
    if (m_serviceCamera)
        m_serviceCamera->SetWindowHasCamera(true);
    CVideoDialog dialog(m_context.Settings(), *m_session, m_engine, m_shutter, this);
    // Close and maximise: a larger window gives the live picture more room.
    dialog.SetBarFlags(CXWinBar::kFlagHasBar | CXWinBar::kFlagMaximise);
    dialog.SetPictureFolder(m_settings.PictureFolder());
    dialog.SetRecordFolder(m_settings.RecordFolder());
    dialog.SetNamingMethod(m_settings.namingMethod);
    dialog.SetMainWindow(Handle());
    m_captureWindowOpen = true;
    dialog.SetShutterKey(ShutterKey());
    dialog.exec();
    m_captureWindowOpen = false;
    if (m_serviceCamera)
        m_serviceCamera->SetWindowHasCamera(false);
}

int CTervioDlg::ShutterKey() const
{
    return shutterkey::KeyOfName(m_context.Settings().ReadString(settings::kShutterKey, QString()));
}

void CTervioDlg::OpenPdfComposer()
{
    CPDFDlg composer(this, &m_context.Settings());
    composer.SetInitialFolder(m_settings.PictureFolder());
    composer.exec();
}

void CTervioDlg::OpenIdCardDialog()
{
    CIDCardDlg dialog(this, ReadCardReaderSettings(m_context.Settings()));
    dialog.SetExportFolder(m_settings.PictureFolder());
    dialog.exec();
}

void CTervioDlg::OpenOptions()
{
    COPtionDlg options(this);
    options.SetSaveDirectory(m_settings.saveRoot);
    options.SetPictureFolderName(m_settings.pictureFolderName);
    options.SetRecordFolderName(m_settings.recordFolderName);
    options.SetNamingMethod(m_settings.namingMethod);
    options.SetOpenMethod(m_settings.openPictureMethod);
    options.SetLanguageIndex(m_settings.ocrLanguage);
    options.SetOcrAvailable(m_context.OcrAvailable());
    options.SetShutterKey(ShutterKey());
    const service::ServiceSettings web = service::ReadServiceSettings(m_context.Settings());
    options.SetWebService(web.enabled);
    options.SetWebPort(web.port);
    // The running service's list, or the file's when it is off.
    const service::ServiceFiles files = service::ServiceFiles::Default();
    std::optional<service::ConsentStore> savedOrigins;
    if (!m_service)
        savedOrigins.emplace(files.savedOriginsPath, QStringList());
    service::ConsentStore &consent = m_service ? m_service->Consent() : *savedOrigins;
    options.SetAllowedOrigins(consent.SavedOrigins());
    if (options.exec() != QDialog::Accepted)
        return;
    if (options.ShutterKey() != ShutterKey())
        m_context.Settings().WriteString(settings::kShutterKey, shutterkey::KeyName(options.ShutterKey()));
    for (const QString &origin : options.RemovedOrigins())
        consent.RemoveSaved(origin);
    const service::ServiceSettings chosen {options.WebService(), quint16(options.WebPort())};
    if (chosen.enabled != web.enabled || chosen.port != web.port) {
        service::WriteServiceSettings(m_context.Settings(), chosen);
        StartService(); // on, off, or on the new port
    }
    m_settings.saveRoot = options.SaveDirectory();
    m_settings.pictureFolderName = options.PictureFolderName();
    m_settings.recordFolderName = options.RecordFolderName();
    m_settings.namingMethod = options.NamingMethod();
    m_settings.openPictureMethod = options.OpenMethod();
    m_settings.ocrLanguage = options.LanguageIndex();
    if (m_explorerView)
        m_explorerView->PropertyPane()->ApplyOcrLanguage(OcrLanguageKey(m_settings.ocrLanguage));
    m_settings.Store(m_context.Settings());
    ShowSaveFolder(m_settings.PictureFolder());
}

void CTervioDlg::ShowWindowMenu(const QPoint &position)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(tr("窗口菜单"));
    QAction *about = menu->addAction(QStringLiteral("&About Tervio..."));
    connect(about, &QAction::triggered, this, &CTervioDlg::RunAboutBox);
    menu->popup(WinBar()->mapToGlobal(position));
}

void CTervioDlg::RunAboutBox()
{
    CAboutDlg about(this);
    about.exec();
}

void CTervioDlg::done(int result)
{
    Close();
    CQDiaglog::done(result);
}

void CTervioDlg::Close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_context.RemoveOcrWorkFolder();
    delete m_explorerView;
    m_explorerView = nullptr;
    delete m_dirPane;
    m_dirPane = nullptr;
    delete m_toolBar;
    m_toolBar = nullptr;
    delete m_usbWatcher;
    m_usbWatcher = nullptr;
    delete m_feedWatcher;
    m_feedWatcher = nullptr;
    StopService();
    // The photographs still being saved are saved; then nothing that could call into
    // the libraries is left.
    m_session.reset();
    m_barcodes.Unbind();
    m_engine.Unbind();
    m_preload.reset(); // waits for a load still under way; the last references go here
}
