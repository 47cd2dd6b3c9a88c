/*
 * Runs the capture window: it opens the camera, shows its frames, and turns panel commands, keys
 * and mouse actions into calls on the engine or the capture session. Frames travel from the engine
 * window through FrameReady to the preview, which paints the recording and burst state over them.
 * Photographs are requested from the session and come back later through OnPhotographDone, matched
 * by id. The engine stack is set up before the camera is opened. Shutdown sets a flag that makes
 * late commands harmless, stops the panel's activities and then closes the camera.
 */
#include "CVideoDialog.h"

#include "CShutterSound.h"
#include "CVideoControl.h"
#include "CaptureActivity.h"
#include "CaptureCommand.h"
#include "CaptureLayout.h"
#include "ShutterKeys.h"
#include "camera/CameraEngine.h"
#include "library/CThumNailPane.h"
#include "library/CThumbnailView.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "prefs/ShutterKey.h"
#include "widgets/CGlobalNotice.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QTimerEvent>

#include <algorithm>

// Each row holds product, vendor and flag, in that order; OnInitDialog passes the rows to
// AddPidVidList before it scans for devices.
const CVideoDialog::CameraId CVideoDialog::kCameraIds[14] = {
    {0x3370, 0x0AC8, 0}, {0x8008, 0x1CFA, 0}, {0x8208, 0x1CFA, 1}, {0x3380, 0x0AC8, 0}, {0x3420, 0x0AC8, 0},
    {0x1A01, 0x3001, 0}, {0x3421, 0x0AC8, 1}, {0x9180, 0x0AC8, 0}, {0x0508, 0x1B17, 0}, {0x0509, 0x1B17, 0},
    {0x0310, 0x1B17, 0}, {0x0209, 0x1B17, 0}, {0x0512, 0x1B17, 0}, {0x0205, 0x1B17, 0},
};

namespace {
enum PreviewMouseEvent { kPress = 1, kMove = 2, kRelease = 3 };
// The failure notice's distance from the preview's top and the window's sides.
constexpr int kNoticeMargin = 16;
} // namespace

// The preview area: black, with the newest frame the engine has presented. Mouse
// presses, moves and releases go to the engine for the rectangle selection; a double
// click leaves full screen.
class CVideoDialog::Preview : public QWidget
{
public:
    explicit Preview(CVideoDialog *owner) : QWidget(owner), m_owner(owner)
    {
        // Qt does not clear the widget before painting, so paintEvent must cover the whole area
        // itself; its black fill does this when the frame is missing or smaller.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAccessibleName(CVideoDialog::tr("视频预览"));
    }
    // Takes the image by value and moves it in. update() merges repaint requests, so when several
    // frames arrive before the next paint, the last one is drawn.
    void SetFrame(QImage frame)
    {
        m_frame = std::move(frame);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        // A frame that already has the widget's size is copied pixel for pixel, without the cost
        // or blur of scaling. Layout gives the engine the same rectangle as this widget to make
        // that the normal case.
        if (m_frame.size() == size()) {
            painter.drawImage(QPoint(0, 0), m_frame);
        } else if (!m_frame.isNull()) {
            // A frame of another size (the area has just changed) is fitted until the next one.
            const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
            // Centres the fitted frame between black bars: a 640x480 frame in a 1000x600 area
            // becomes 800x600, placed at x = (1000 - 800) / 2 = 100 and y = 0.
            const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
            painter.drawImage(target, m_frame);
        }
        // Drawn last, or the frame would cover it.
        captureactivity::Paint(painter, rect(), m_owner->Activity());
    }
    void mousePressEvent(QMouseEvent *event) override { Forward(kPress, event); }
    void mouseMoveEvent(QMouseEvent *event) override { Forward(kMove, event); }
    void mouseReleaseEvent(QMouseEvent *event) override { Forward(kRelease, event); }
    void mouseDoubleClickEvent(QMouseEvent *) override { m_owner->LeaveFullScreenRequest(); }

private:
    // Passes on left-button actions, in the preview's own coordinates. A move event carries no
    // button of its own in button(), so moves are tested against the buttons held down instead; a
    // drag with the right button alone is dropped.
    void Forward(int kind, QMouseEvent *event)
    {
        if (kind != kMove && event->button() != Qt::LeftButton)
            return;
        if (kind == kMove && !(event->buttons() & Qt::LeftButton))
            return;
        const QPoint p = event->position().toPoint();
        m_owner->m_engine.PreviewMouse(m_owner->m_device, kind, p.x(), p.y());
    }

    CVideoDialog *m_owner;
    QImage m_frame;
};

// Delegates with a newly allocated session, then takes ownership in the body, because a delegating
// constructor cannot initialise members itself. With the other constructor m_ownSession stays
// empty and the session belongs to the caller.
CVideoDialog::CVideoDialog(settings::CIniFile &settings, const CameraEngine &engine, CShutterSound &shutter,
                           QWidget *parent)
    : CVideoDialog(settings, *new CaptureSession(settings, engine), engine, shutter, parent)
{
    m_ownSession.reset(&m_session);
}

CVideoDialog::CVideoDialog(settings::CIniFile &settings, CaptureSession &session, const CameraEngine &engine,
                           CShutterSound &shutter, QWidget *parent)
    : CQDiaglog(parent), m_settings(settings), m_session(session), m_engine(engine), m_shutter(shutter),
      m_shutterKey(shutterkey::kDefaultKey)
{
    SetNamingMethod(3);
    connect(&m_session, &CaptureSession::PhotographDone, this, &CVideoDialog::OnPhotographDone);
    // The signal's own count is ignored: a shared session may also be working for another front
    // end, while m_photographs holds the ids this window asked for.
    connect(&m_session, &CaptureSession::PendingChanged, this, [this](int) {
        if (m_panel)
            m_panel->SetPhotographsOnTheirWay(int(m_photographs.size()));
    });
    setWindowTitle(tr("图像获取"));
    connect(&m_engineWindow, &EngineWindow::FrameReady, this, [this] {
        if (m_preview)
            m_preview->SetFrame(m_engineWindow.TakeFrame());
    });
}

// The filter goes first so that no key event reaches a window being torn down. Shutdown does
// nothing here if done() has already run it.
CVideoDialog::~CVideoDialog()
{
    qApp->removeEventFilter(this);
    Shutdown();
    // A session of the window's own lets its photographs be saved before it goes.
    disconnect(&m_session, nullptr, this, nullptr);
    // The disconnect above comes first, so results that arrive while the session finishes cannot
    // call into this half-destroyed window.
    m_ownSession.reset();
}

// Like the other two setters, reads the session's whole options, changes one field and writes them
// back, so the remaining options keep their values.
void CVideoDialog::SetPictureFolder(const QString &folder)
{
    CaptureOptions options = m_session.Options();
    options.pictureFolder = folder;
    m_session.SetOptions(options);
}

void CVideoDialog::SetRecordFolder(const QString &folder)
{
    CaptureOptions options = m_session.Options();
    options.recordFolder = folder;
    m_session.SetOptions(options);
}

void CVideoDialog::SetNamingMethod(int method)
{
    CaptureOptions options = m_session.Options();
    options.namingMethod = method;
    m_session.SetOptions(options);
}

// Copies the panel's choices into the session's options and leaves the folders and naming method
// as they were. The two automatic modes are also remembered here, for EnableAutomaticModes to use
// when a camera is next opened; this method does not call the engine.
void CVideoDialog::ApplyParameters(const CaptureParameters &p)
{
    CaptureOptions options = m_session.Options();
    options.pictureExtension = p.pictureExtension;
    options.colourMode = p.colourMode;
    options.quality = p.quality;
    options.dpi = p.dpi;
    options.resolution = p.resolution;
    options.autoCrop = p.autoCrop;
    options.removeBackground = p.removeBackground;
    options.bookMode = p.bookMode;
    options.recordingExtension = p.recordingExtension;
    options.recordingSizeIndex = p.recordingSizeIndex;
    m_session.SetOptions(options);
    m_autoCrop = p.autoCrop;
    m_autoCapture = p.autoCapture;
}

// Runs once the session has finished a photograph. Erasing the id both recognises the window's own
// photographs and lowers the count shown in the panel.
void CVideoDialog::OnPhotographDone(const PhotographOutcome &outcome)
{
    if (!m_photographs.erase(outcome.id))
        return; // another front end's photograph
    if (m_panel)
        m_panel->SetPhotographsOnTheirWay(int(m_photographs.size()));
    // Only what is on the disk is shown, sounds the shutter and goes to the main window.
    for (int i = 0; i < outcome.paths.size() && size_t(i) < outcome.thumbnails.size(); ++i)
        if (m_thumbnails)
            m_thumbnails->AddPicture(outcome.paths[i], outcome.thumbnails[size_t(i)]);
    // One sound and one message for the photograph, even if it produced several files.
    if (!outcome.paths.isEmpty()) {
        m_shutter.Play();
        m_mainWindow.Post(msg::kCommand, msg::kCommandPictureSaved);
    }
    // Tested separately from the paths, so an outcome with both saved files and a failure gets the
    // sound and the notice.
    if (outcome.failure != CaptureFailure::None)
        ShowFailure(CaptureFailureText(outcome.failure));
}

// The text is set before placing because the notice's size depends on it. A second failure while
// the notice is up replaces the text and restarts the timer, so it gets its full time.
void CVideoDialog::ShowFailure(const QString &text)
{
    if (!m_failureNotice)
        return;
    m_failureNotice->setText(text);
    PlaceFailureNotice(ComputeCaptureLayout(InnerArea(), m_fullScreen));
    m_failureNotice->show();
    m_failureNotice->raise();
    QAccessibleEvent alert(m_failureNotice, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    m_failureTimer.start(kFailureNoticeMs, this);
}

// Builds the window in dependency order: preview, engine and camera, panel, notices, thumbnails,
// then size and layout. The steps that touch the panel's children or the window's minimum size
// must come after those exist.
void CVideoDialog::OnInitDialog()
{
    CQDiaglog::OnInitDialog();
    m_preview = new Preview(this);
    m_preview->show();

    // The stack is initialised and the known ids are registered before the scan, and the scan
    // comes before the camera is created.
    m_engine.InitStack();
    for (const CameraId &id : kCameraIds)
        m_engine.AddPidVidList(id.product, id.vendor, id.flag);
    m_engine.ScanVideoDevice();
    // The panel does not exist yet, so it gets the device further down, and the automatic modes
    // start from the members' initial values.
    OpenCamera();

    setWindowTitle(tr("图像获取"));

    m_panel = new CVideoControl(m_engine, this, this);
    m_panel->SetSettings(&m_settings);
    // Connected before Create so that a change announced while the panel is being built is not
    // lost; the direct ApplyParameters call below then takes over the starting choices in either
    // case.
    connect(m_panel, &CVideoControl::ParametersChanged, this, &CVideoDialog::ApplyParameters);
    m_panel->Create(this);
    m_panel->SetDevice(m_device, m_cameraIndex);
    ApplyParameters(m_panel->Parameters());
    m_panel->show();

    // Says why a photograph is not on the disk, over the top of the preview.
    m_failureNotice = new QLabel(this);
    m_failureNotice->setObjectName(QStringLiteral("captureFailureNotice"));
    m_failureNotice->setAccessibleName(tr("拍照提示"));
    m_failureNotice->setStyleSheet(QStringLiteral(
        "QLabel { background-color: rgba(0, 0, 0, 190); color: white; padding: 8px 14px; border-radius: 4px; }"));
    QFont noticeFont = m_failureNotice->font();
    noticeFont.setPixelSize(16);
    m_failureNotice->setFont(noticeFont);
    m_failureNotice->setWordWrap(true);
    m_failureNotice->hide();

    m_notice = new CGlobalNotice(this);
    m_notice->SetNoticeText(tr("退出全屏模式请按ESC或者双击鼠标"));
    m_notice->hide();

    m_thumbnails = new CThumNailPane;
    m_thumbnails->Create(this);
    m_thumbnails->show();

    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s)
        PlaceWindow(InitialCaptureWindowRect(s->availableGeometry()));
    KeepClicksFromTakingTheFocus();
    AllowResizing();
    // An explicit pass, since the size grip has just been made and a resize event may not follow.
    Layout();
    // Key presses anywhere in the window pass here before the focused control.
    qApp->installEventFilter(this);
}

// Clears the click bit and leaves the others: Qt::StrongFocus (11) becomes 9, which still contains
// the tab bit (1). The search is recursive but covers the controls present at the time of the
// call, so it must run after the panel has been created.
void CVideoDialog::KeepClicksFromTakingTheFocus()
{
    // A button clicked with the mouse keeps no focus, so Space after a click still takes
    // a photograph instead of pressing that button again; Tab still reaches them all.
    for (QWidget *control : m_panel->findChildren<QWidget *>())
        control->setFocusPolicy(Qt::FocusPolicy(control->focusPolicy() & ~Qt::ClickFocus));
}

void CVideoDialog::AllowResizing()
{
    // The first layout is the smallest: a larger window gives the live picture the room.
    setMinimumSize(size());
    m_sizeGrip = new QSizeGrip(this);
    m_sizeGrip->setAccessibleName(tr("调整窗口大小"));
    m_sizeGrip->show();
}

void CVideoDialog::PlaceSizeGrip()
{
    if (!m_sizeGrip)
        return;
    // Neither a maximised nor a full-screen window has an edge to drag.
    const bool shown = !m_fullScreen && !IsMaximised();
    m_sizeGrip->setVisible(shown);
    if (!shown)
        return;
    const QSize grip = m_sizeGrip->sizeHint();
    const QRect inner = InnerArea();
    // bottomRight() is the last pixel inside the rectangle, hence the -1: in an inner area of
    // 800x600 at the origin it is (799, 599), and a 16x16 grip starts at (784, 584) and ends
    // exactly in the corner.
    m_sizeGrip->setGeometry(QRect(inner.bottomRight() - QPoint(grip.width() - 1, grip.height() - 1), grip));
    m_sizeGrip->raise();
}

// Used at start and after a switch. The session must get the new handle, or it would go on using
// the closed camera's, and the automatic modes are set again because they are given to the engine
// per device.
void CVideoDialog::OpenCamera()
{
    m_device = m_engine.CreateVideoDevice(m_cameraIndex, 0, m_engineWindow.Window());
    m_session.SetDevice(m_device);
    m_engine.StartPreview(m_device);
    EnableAutomaticModes();
}

// The remembered choices are not changed by a switch: with auto crop ticked, camera 1 gets 0, and
// going back to camera 0 turns it on again.
void CVideoDialog::EnableAutomaticModes()
{
    // The automatic modes belong to the first camera only.
    m_engine.EnableAutoCrop(m_device, m_autoCrop && m_cameraIndex == 0 ? 1 : 0);
    m_engine.EnableAutoGrap(m_device, m_autoCapture && m_cameraIndex == 0 ? 1 : 0);
}

// Places everything from one computed layout. It may be called repeatedly, and it skips children
// that have not been made yet.
void CVideoDialog::Layout()
{
    LayoutFrame();
    const CaptureLayout layout = ComputeCaptureLayout(InnerArea(), m_fullScreen);
    // The engine gets the same rectangle as the preview widget; if the two differed, frames would
    // have to be scaled when painted.
    m_engine.SetVideoPos(m_device, layout.preview.x(), layout.preview.y(), layout.preview.width(),
                         layout.preview.height());
    if (m_preview)
        m_preview->setGeometry(layout.preview);
    if (m_thumbnails)
        m_thumbnails->setGeometry(layout.thumbnails.isValid() ? layout.thumbnails : QRect());
    if (m_panel)
        m_panel->setGeometry(layout.panel);
    PlaceFailureNotice(layout);
    PlaceSizeGrip();
}

void CVideoDialog::PlaceFailureNotice(const CaptureLayout &layout)
{
    if (!m_failureNotice)
        return;
    // Centred over the preview, near its top, and as wide as its text needs within the
    // window (wrapped where the window is narrower).
    const QRect inner = InnerArea();
    // With an inner width of 800 and a margin of 16, a 1000-pixel text is cut to 768 and wraps.
    // The lower bound of 1 keeps the width positive in a tiny window.
    const int width = std::min(m_failureNotice->sizeHint().width(), std::max(inner.width() - 2 * kNoticeMargin, 1));
    const int height = m_failureNotice->heightForWidth(width);
    // std::clamp needs its lower bound not above its upper one, which the std::max ensures. For an
    // inner area from 0 to 799, a width of 768 and a preview centre at 300, the wanted -84 becomes
    // 0.
    const int x = std::clamp(layout.preview.center().x() - width / 2, inner.left(),
                             std::max(inner.left(), inner.right() - width));
    m_failureNotice->setGeometry(x, layout.preview.top() + kNoticeMargin, width,
                                 height > 0 ? height : m_failureNotice->sizeHint().height());
}

// Resizes during construction arrive before the panel exists and are skipped; OnInitDialog lays
// out at its end.
void CVideoDialog::resizeEvent(QResizeEvent *event)
{
    CQDiaglog::resizeEvent(event);
    if (m_panel)
        Layout();
}

void CVideoDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    PaintFrame(painter, WindowRect());
}

intptr_t CVideoDialog::OnMessage(const platform::Message &message)
{
    switch (message.id) {
    case msg::kCaptureCommand:
        OnCaptureCommand(int(message.wparam), message.lparam);
        return 0;
    // Takes a photograph directly, without passing through OnCaptureCommand, so it needs its own
    // check for a closed window.
    case msg::kAutoCaptureFired:
        if (!m_shutDown)
            Photograph(false);
        return 0;
    default:
        return CQDiaglog::OnMessage(message);
    }
}

// Reports idle before the panel exists and after shutdown, so the preview can ask on each paint.
CaptureActivity CVideoDialog::Activity() const
{
    return m_panel && !m_shutDown ? m_panel->Activity() : CaptureActivity{};
}

// Called after each command and on each activity tick. The timer is started only when it is not
// running, because restarting it would put off the next tick.
void CVideoDialog::ShowActivity()
{
    const CaptureActivity activity = Activity();
    if (m_preview) {
        // Screen readers hear what the picture shows.
        const QStringList lines = {captureactivity::RecordingText(activity), captureactivity::BurstText(activity)};
        QStringList shown;
        for (const QString &line : lines)
            if (!line.isEmpty())
                shown << line;
        m_preview->setAccessibleDescription(shown.join(QLatin1Char('\n')));
        m_preview->update();
    }
    // Ticks while something runs, so the time moves on without new frames; one last
    // tick clears the picture once it stopped.
    if (activity.IsIdle())
        m_activityTimer.stop();
    else if (!m_activityTimer.isActive())
        m_activityTimer.start(kActivityTickMs, this);
}

void CVideoDialog::OnCaptureCommand(int code, intptr_t lparam)
{
    // A command still queued when the window closed finds no camera to act on.
    if (m_shutDown)
        return;
    RunCaptureCommand(code, lparam);
    // A recording or a burst may have started or stopped.
    ShowActivity();
}

// lparam matters for two commands. Record starts on a nonzero value and ignores 0; FullScreen
// leaves on a nonzero value and enters on 0. Unknown codes do nothing.
void CVideoDialog::RunCaptureCommand(int code, intptr_t lparam)
{
    switch (CaptureCommand(code)) {
    case CaptureCommand::Photograph:
        Photograph(false);
        break;
    case CaptureCommand::BothFaces:
        Photograph(true);
        break;
    case CaptureCommand::ZoomIn:
        m_engine.ZoomIn(m_device);
        break;
    case CaptureCommand::ZoomOut:
        m_engine.ZoomOut(m_device);
        break;
    case CaptureCommand::RotateLeft:
        m_engine.RotateLeft(m_device);
        break;
    case CaptureCommand::RotateRight:
        m_engine.RotateRight(m_device);
        break;
    case CaptureCommand::SwitchCamera:
        SwitchCamera();
        break;
    case CaptureCommand::Record:
        if (lparam)
            StartRecording();
        break;
    case CaptureCommand::Delete:
        if (m_thumbnails && m_thumbnails->View())
            m_thumbnails->View()->DeleteSelected();
        m_mainWindow.Post(msg::kCommand, msg::kCommandFileDeleted);
        break;
    case CaptureCommand::FullScreen:
        if (lparam)
            LeaveFullScreen();
        else
            EnterFullScreen();
        break;
    case CaptureCommand::Nothing:
    default:
        break;
    }
}

// Keeps the id the session returns, which is how OnPhotographDone knows the result as this
// window's. The session must therefore report after this call has returned; an earlier report
// would find no id and be dropped.
void CVideoDialog::Photograph(bool twoFaces)
{
    m_photographs.insert(m_session.Photograph(twoFaces));
    if (m_panel)
        m_panel->SetPhotographsOnTheirWay(int(m_photographs.size()));
}

// The burst and the recording are stopped while the old device is still open, and that device is
// closed before the next one is created.
void CVideoDialog::SwitchCamera()
{
    if (m_panel) {
        m_panel->StopBurst();
        m_panel->StopRecording();
    }
    // Alternates between two cameras: 0 becomes 1 and 1 becomes 0.
    m_cameraIndex = 1 - m_cameraIndex;
    m_engine.CloseVideoDevice(m_device);
    OpenCamera();
    if (m_panel)
        m_panel->SetDevice(m_device, m_cameraIndex);
    // The new device has not been told its video position yet; Layout does that.
    Layout();
}

void CVideoDialog::StartRecording()
{
    m_session.StartRecording();
    m_mainWindow.Post(msg::kCommand, msg::kCommandRecordingStarted);
}

void CVideoDialog::EnterFullScreen()
{
    // Entering twice would save the full-screen rectangle as the one to go back to.
    if (m_fullScreen)
        return;
    // Set before the geometry changes, because setGeometry can trigger resizeEvent, whose Layout
    // reads this flag.
    m_fullScreen = true;
    SetCurrentBarHeight(0);
    m_savedRect = geometry();
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = s ? s->geometry() : geometry();
    // The whole of the screen the window is on, wherever that screen lies on the desktop.
    setGeometry(screenRect);
    Layout();
    m_engine.VideoFit(m_device);

    if (m_notice) {
        const QSize size = m_notice->size();
        // The position includes the screen's origin: on a 1920-wide screen starting at x = 1920, a
        // 400-wide notice goes to 1920 + (1920 - 400) / 2 = 2680.
        m_notice->move(screenRect.x() + (screenRect.width() - size.width()) / 2,
                       screenRect.y() + (screenRect.height() - size.height()) / 2);
        m_notice->show();
        m_noticeTimer.start(kNoticeMs, this);
    }
}

// Does nothing outside full screen, so Esc and double clicks may ask for it at any time. The flag
// is cleared before the saved rectangle is restored, so that a resize event already lays out the
// normal window.
void CVideoDialog::LeaveFullScreen()
{
    if (!m_fullScreen)
        return;
    SetCurrentBarHeight(NormalBarHeight());
    m_fullScreen = false;
    LayoutFrame();
    setGeometry(m_savedRect);
    Layout();
    m_engine.VideoFit(m_device);
}

// Goes through the command message rather than calling LeaveFullScreen, so it gets the same
// shutdown check and activity update as the panel's button. The 1 means leave.
void CVideoDialog::LeaveFullScreenRequest()
{
    platform::SendMessage(this, msg::kCaptureCommand, int(CaptureCommand::FullScreen), 1);
}

// Tells the window's three timers apart by id and leaves others to the base. The two notice timers
// would repeat, so each is stopped on its first tick; the activity timer runs on until
// ShowActivity finds nothing running.
void CVideoDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_activityTimer.timerId()) {
        ShowActivity();
        return;
    }
    if (event->timerId() == m_failureTimer.timerId()) {
        m_failureTimer.stop();
        if (m_failureNotice)
            m_failureNotice->hide();
        return;
    }
    if (event->timerId() != m_noticeTimer.timerId()) {
        CQDiaglog::timerEvent(event);
        return;
    }
    if (m_notice)
        m_notice->hide();
    // Takes activation and keyboard focus back once the full-screen notice is gone, so that keys
    // such as Esc reach this window.
    activateWindow();
    setFocus();
    m_noticeTimer.stop();
}

void CVideoDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        LeaveFullScreenRequest();
        event->accept();
        return;
    }
    CQDiaglog::keyPressEvent(event);
}

// Installed on the application, so it sees events for every object in it. Qt delivers a key to the
// native window object before the widget; the cast drops that first delivery, and the window()
// test leaves keys in other windows alone.
bool CVideoDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return CQDiaglog::eventFilter(watched, event);
    const auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return CQDiaglog::eventFilter(watched, event);
    return OnShutterKey(static_cast<const QKeyEvent &>(*event)) || CQDiaglog::eventFilter(watched, event);
}

// Returns true when the key was consumed. Releases and auto-repeats are consumed too, so a held
// key takes one photograph and the focused control does not react to it. A control that needs the
// key itself, as FocusUsesKey decides, keeps it.
bool CVideoDialog::OnShutterKey(const QKeyEvent &event)
{
    if (!shutterkeys::IsShutterKey(event.key(), event.modifiers(), m_shutterKey)
        || shutterkeys::FocusUsesKey(FocusedControlInSight(), event.key(), m_shutterKey,
                                     platform::DlgItem(m_panel, CVideoControl::kPhotograph)))
        return false;
    if (event.type() == QEvent::KeyPress && !event.isAutoRepeat() && !m_shutDown) {
        // The button's own click: what 拍照 does then (nothing during a burst) the key does.
        if (auto *photograph = platform::DlgItemAs<QAbstractButton>(m_panel, CVideoControl::kPhotograph))
            photograph->click();
    }
    return true;
}

QWidget *CVideoDialog::FocusedControlInSight() const
{
    // In full screen the panel is out of sight: its focused button cannot claim Space.
    return m_fullScreen ? nullptr : focusWidget();
}

void CVideoDialog::OnEscape()
{
    // The base swallows Esc wherever the focus is; here it also leaves full screen.
    LeaveFullScreenRequest();
}

// Covers the window outside the preview, which handles its own double clicks.
void CVideoDialog::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        LeaveFullScreenRequest();
    CQDiaglog::mouseDoubleClickEvent(event);
}

// The camera is released before the base ends the dialog, without waiting for the destructor.
void CVideoDialog::done(int result)
{
    Shutdown();
    CQDiaglog::done(result);
}

// Reached from done() and from the destructor; the flag makes the second call return at once. It
// is set before the panel is stopped, so commands that arrive meanwhile are ignored.
void CVideoDialog::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (m_panel) {
        m_panel->StopBurst();
        m_panel->StopRecording();
    }
    // Comes after the recording has been stopped, which needs the device open, and before the
    // stack it belongs to is shut down.
    m_engine.CloseVideoDevice(m_device);
    m_engine.UnInitStack();
    m_device = 0;
    // Clears the session's handle as well, because a shared session outlives this window and would
    // otherwise keep that of a closed camera.
    m_session.SetDevice(0);
    m_failureTimer.stop();
    m_noticeTimer.stop();
    m_activityTimer.stop();
    if (m_notice)
        m_notice->hide();
}
