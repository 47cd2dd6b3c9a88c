/*
 * Runs the capture control panel: Create builds its buttons, boxes, progress line and option tabs
 * once, and clicks then become capture commands for the window or direct calls to the engine.
 * Burst and recording are toggles, each with a flag that decides its caption, its clock and what
 * the next click does, and the stop methods go through the same toggles. The boxes and the option
 * page are read together into one set of parameters, which is announced only when it differs from
 * the last one.
 */
#include "CVideoControl.h"

#include "CVideoCtrlPage.h"
#include "CaptureCommand.h"
#include "CaptureLayout.h"
#include "camera/CameraEngine.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "prefs/CVideoOptionPage.h"
#include "prefs/TranslatedCaptions.h"
#include "settings/CIniFile.h"
#include "settings/SettingsKeys.h"
#include "widgets/DialogControls.h"
#include "widgets/DrawStyle.h"
#include "widgets/Gradients.h"
#include "widgets/WidgetColours.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

using platform::ControlKind;
using platform::ControlTemplate;

namespace {

// These sizes and the positions in the table are dialog units, turned into pixels through
// ProgramDialogUnits.
constexpr int kButtonWidth = 50, kButtonHeight = 14;
constexpr int kBoxWidth = 51, kBoxHeight = 10;
// The progress line, right of the book mode box.
constexpr int kProgressX = 87, kProgressY = 100, kProgressWidth = 110;
// The burst interval when the option page gives none.
constexpr int kDefaultIntervalSeconds = 3;

// The two toggles' captions show what the next click does.
constexpr char kBurstCaption[] = QT_TRANSLATE_NOOP("Dialog", "连拍");
constexpr char kStopBurstCaption[] = QT_TRANSLATE_NOOP("Dialog", "停止连拍");
constexpr char kRecordCaption[] = QT_TRANSLATE_NOOP("Dialog", "录像");
constexpr char kStopRecordingCaption[] = QT_TRANSLATE_NOOP("Dialog", "停止录像");

using C = CVideoControl;
constexpr ControlKind kButton = ControlKind::PushButton;
constexpr ControlKind kBox = ControlKind::CheckBox;
constexpr ControlTemplate kControls[] = {
    {C::kPhotograph, kButton, QT_TRANSLATE_NOOP("Dialog", "拍照"), 14, 7, kButtonWidth, kButtonHeight},
    {C::kBurst, kButton, kBurstCaption, 14, 28, kButtonWidth, kButtonHeight},
    {C::kZoomIn, kButton, QT_TRANSLATE_NOOP("Dialog", "放大"), 80, 7, kButtonWidth, kButtonHeight},
    {C::kZoomOut, kButton, QT_TRANSLATE_NOOP("Dialog", "缩小"), 79, 27, kButtonWidth, kButtonHeight},
    {C::kRotateLeft, kButton, QT_TRANSLATE_NOOP("Dialog", "左旋"), 152, 7, kButtonWidth, kButtonHeight},
    {C::kRotateRight, kButton, QT_TRANSLATE_NOOP("Dialog", "右旋"), 151, 27, kButtonWidth, kButtonHeight},
    {C::kBothFaces, kButton, QT_TRANSLATE_NOOP("Dialog", "双面拍照"), 14, 50, kButtonWidth, kButtonHeight},
    {C::kRecord, kButton, kRecordCaption, 80, 50, kButtonWidth, kButtonHeight},
    {C::kSwitchCamera, kButton, QT_TRANSLATE_NOOP("Dialog", "摄像头切换"), 152, 50, kButtonWidth, kButtonHeight},
    {C::kDelete, kButton, QT_TRANSLATE_NOOP("Dialog", "删除"), 14, 70, kButtonWidth, kButtonHeight},
    {C::kSelectRegion, kButton, QT_TRANSLATE_NOOP("Dialog", "框选"), 79, 70, kButtonWidth, kButtonHeight},
    {C::kFullScreen, kButton, QT_TRANSLATE_NOOP("Dialog", "全屏"), 151, 70, kButtonWidth, kButtonHeight},
    {C::kAutoCrop, kBox, QT_TRANSLATE_NOOP("Dialog", "自动切边"), 19, 89, kBoxWidth, kBoxHeight},
    {C::kAutoCapture, kBox, QT_TRANSLATE_NOOP("Dialog", "自动抓拍"), 87, 88, kBoxWidth, kBoxHeight},
    {C::kRemoveBackground, kBox, QT_TRANSLATE_NOOP("Dialog", "去底色"), 152, 87, kBoxWidth, kBoxHeight},
    {C::kBookMode, kBox, QT_TRANSLATE_NOOP("Dialog", "书本模式"), 19, 100, kBoxWidth, kBoxHeight},
};

// Buttons whose click is one capture command (sent, lparam 0).
struct ButtonCommand
{
    int id;
    CaptureCommand command;
    // Set for photograph, both faces and delete, whose clicks are swallowed while a burst runs.
    bool ignoredDuringBurst;
};
// Buttons missing here (burst, record, switch camera, select region) need more than a plain
// command and are handled in the switch of OnButton.
constexpr ButtonCommand kButtonCommands[] = {
    {CVideoControl::kPhotograph, CaptureCommand::Photograph, true},
    {CVideoControl::kZoomIn, CaptureCommand::ZoomIn, false},
    {CVideoControl::kZoomOut, CaptureCommand::ZoomOut, false},
    {CVideoControl::kRotateLeft, CaptureCommand::RotateLeft, false},
    {CVideoControl::kRotateRight, CaptureCommand::RotateRight, false},
    {CVideoControl::kBothFaces, CaptureCommand::BothFaces, true},
    {CVideoControl::kDelete, CaptureCommand::Delete, true},
    {CVideoControl::kFullScreen, CaptureCommand::FullScreen, false},
};

} // namespace

CVideoControl::CVideoControl(const CameraEngine &engine, platform::MessageTarget *window, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_window(window)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The panel and its tabs are laid out for the dialog font.
    setFont(ProgramDialogFont(font()));
}

bool CVideoControl::Create(QWidget *parent)
{
    // Without a parent nothing is built and a later call can still succeed. Once built, further
    // calls return true and leave the panel and its first parent as they are.
    if (!parent)
        return false;
    if (!m_created) {
        m_created = true;
        // Changing the parent hides a widget in Qt, so the caller has to show the panel
        // afterwards.
        setParent(parent);
        OnInitDialog();
    }
    return true;
}

void CVideoControl::OnInitDialog()
{
    const platform::DialogUnits units = ProgramDialogUnits();
    CreateDialogControls(this, kControls, units);
    // The toggles get room for their longer captions from the start.
    SetCaption(kBurst, kStopBurstCaption);
    SetCaption(kRecord, kStopRecordingCaption);
    FitTranslatedCaptions(this, kControls, units.MapX(2), kCapturePanelWidth - units.MapX(2));
    // The fitting has measured the long captions by now, so the buttons can go back to the
    // captions of the idle state.
    SetCaption(kBurst, kBurstCaption);
    SetCaption(kRecord, kRecordCaption);
    for (const ControlTemplate &control : kControls) {
        auto *button = platform::DlgItemAs<QAbstractButton>(this, control.id);
        if (auto *box = qobject_cast<QCheckBox *>(button))
            GiveLightBackground(box);
        const int id = control.id;
        // Qt does not emit clicked for setChecked, so restoring the book mode box below does not
        // write the setting back.
        connect(button, &QAbstractButton::clicked, this, [this, id](bool checked) {
            if (id == kAutoCrop)
                OnAutoCrop(checked);
            else if (id == kAutoCapture)
                OnAutoCapture(checked);
            else if (id == kBookMode) {
                if (m_settings)
                    m_settings->WriteInt(settings::kBookMode, checked ? 1 : 0);
            } else if (id != kRemoveBackground)
                OnButton(id);
            // All four boxes feed the parameters, so each click on one ends in a refresh,
            // including the background box, which has no other action. Push buttons skip it.
            if (qobject_cast<QCheckBox *>(platform::DlgItem(this, id)))
                RefreshParameters();
        });
    }
    // Beside the book mode box: how many photographs are still being made and saved.
    m_progress = new QLabel(this);
    platform::SetDlgItemId(m_progress, kProgress);
    m_progress->setGeometry(units.Map(QRect(kProgressX, kProgressY, kProgressWidth, kBoxHeight)));
    m_progress->setAccessibleName(tr("照片保存进度"));
    m_progress->hide();

    m_page = new CVideoCtrlPage(m_engine, this, this);
    m_page->show();
    // Only a stored 1 checks the box. This comes before the refresh at the end, so the first
    // parameters already include the stored choice.
    if (m_settings)
        platform::DlgItemAs<QCheckBox>(this, kBookMode)->setChecked(m_settings->ReadInt(settings::kBookMode, 0) == 1);
    // Every choice of the option page is told as it changes.
    for (QComboBox *list : m_page->findChildren<QComboBox *>())
        connect(list, &QComboBox::currentIndexChanged, this, &CVideoControl::RefreshParameters);
    // Here toggled is used, so changes made by code count as well as clicks. Only the lists and
    // boxes the page has at this moment are connected.
    for (QCheckBox *box : m_page->findChildren<QCheckBox *>())
        connect(box, &QCheckBox::toggled, this, &CVideoControl::RefreshParameters);
    PlacePage();
    RefreshParameters();
}

void CVideoControl::SetPhotographsOnTheirWay(int count)
{
    // Before Create there is no label, and the count is dropped.
    if (!m_progress)
        return;
    if (count <= 0) {
        m_progress->hide();
        return;
    }
    m_progress->setText(tr("照片保存中：%1").arg(count));
    m_progress->setAccessibleDescription(m_progress->text());
    m_progress->show();
}

// Both corner points belong to the rectangle: in a panel 300 pixels wide the page covers columns 1
// to 298 and leaves 0 and 299 as the border.
void CVideoControl::PlacePage()
{
    // The tabs fill the panel below the buttons, less a one-pixel border.
    if (m_page)
        m_page->setGeometry(QRect(QPoint(1, kPageTop), QPoint(width() - 2, height() - 2)));
}

void CVideoControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlacePage();
}

void CVideoControl::SetDevice(TvDevice device, int cameraIndex)
{
    m_device = device;
    // Kept for OnAutoCrop, which depends on which camera is shown.
    m_cameraIndex = cameraIndex;
    if (m_page)
        m_page->SetDevice(device);
    RefreshParameters(); // the camera's sizes may differ
}

void CVideoControl::SendCommand(int code, intptr_t lparam)
{
    // The command travels as the first message value and its detail as the second, which for
    // Record is 1 to start and 0 to stop.
    platform::SendMessage(m_window, msg::kCaptureCommand, code, lparam);
}

// The control must already exist, as the button is used without a null test.
void CVideoControl::SetCaption(int id, const char *caption)
{
    auto *button = platform::DlgItemAs<QAbstractButton>(this, id);
    button->setText(platform::ControlText(caption));
    button->setAccessibleName(button->text());
}

void CVideoControl::OnButton(int id)
{
    for (const ButtonCommand &b : kButtonCommands) {
        if (b.id != id)
            continue;
        // During a burst a click on delete ends here with nothing sent, while zoom in still sends
        // its command. Either way the button counts as handled.
        if (!(b.ignoredDuringBurst && m_burst))
            SendCommand(int(b.command));
        return;
    }
    switch (id) {
    case kBurst:
        ToggleBurst();
        break;
    case kRecord:
        ToggleRecording();
        break;
    case kSwitchCamera:
        // This command is posted, whereas the others on this panel are sent through SendCommand.
        platform::PostMessage(m_window, msg::kCaptureCommand, int(CaptureCommand::SwitchCamera), 0);
        break;
    case kSelectRegion:
        m_engine.SetSelect(m_device);
        break;
    default:
        break;
    }
}

void CVideoControl::ToggleBurst()
{
    m_burst = !m_burst;
    if (m_burst) {
        int seconds = m_page ? m_page->OptionPage()->CaptureInterval() : 0;
        if (seconds <= 0)
            seconds = kDefaultIntervalSeconds; // never a timer that fires without pause
        // The interval is fixed when the burst starts: 5 on the option page gives 5000 ms, 0 gives
        // 3000 ms, and a change made meanwhile counts from the next burst.
        m_burstIntervalMs = seconds * 1000;
        m_burstTaken = 0;
        // The first photograph goes out at once, and the timer brings the second one an interval
        // later.
        BurstShot();
        m_burstTimer.start(m_burstIntervalMs, this);
        SetCaption(kBurst, kStopBurstCaption);
    } else {
        SetCaption(kBurst, kBurstCaption);
        m_burstTimer.stop();
    }
}

void CVideoControl::ToggleRecording()
{
    m_recording = !m_recording;
    // The flag is flipped first, so the command carries the new state. Starting is only requested
    // from the window here, while stopping also calls the engine directly, after the window has
    // been sent the 0.
    SendCommand(int(CaptureCommand::Record), m_recording ? 1 : 0);
    if (m_recording) {
        m_recordingClock.start();
        SetCaption(kRecord, kStopRecordingCaption);
    } else {
        m_engine.StopRecord(m_device);
        SetCaption(kRecord, kRecordCaption);
    }
}

// Does nothing when no burst runs, so it can be called at any time, and it uses the toggle so that
// the timer and caption follow the flag.
void CVideoControl::StopBurst()
{
    if (m_burst)
        ToggleBurst();
}

void CVideoControl::StopRecording()
{
    if (m_recording)
        ToggleRecording();
}

void CVideoControl::OnAutoCrop(bool checked)
{
    // Cropping is switched on only for camera 0: a checked box with camera 1 sends 0. The
    // parameters still report the box as checked.
    if (m_device)
        m_engine.EnableAutoCrop(m_device, checked && m_cameraIndex == 0 ? 1 : 0);
}

void CVideoControl::OnAutoCapture(bool checked)
{
    // Unlike the window's own calls this one does not look at the camera index.
    if (m_device)
        m_engine.EnableAutoGrap(m_device, checked ? 1 : 0);
}

void CVideoControl::timerEvent(QTimerEvent *event)
{
    // Timers other than the burst's are left to the base class.
    if (event->timerId() == m_burstTimer.timerId())
        BurstShot();
    else
        QWidget::timerEvent(event);
}

void CVideoControl::BurstShot()
{
    // Counting and restarting the clock come before the command, so Activity already includes this
    // photograph if it is asked while the command is being handled.
    ++m_burstTaken;
    m_burstClock.start();
    SendCommand(int(CaptureCommand::Photograph));
}

CaptureActivity CVideoControl::Activity() const
{
    CaptureActivity activity;
    activity.recording = m_recording;
    // The clocks are read only while their activity runs, since an elapsed timer that was never
    // started has no meaningful value.
    if (m_recording)
        activity.recordingMs = m_recordingClock.elapsed();
    activity.bursting = m_burst;
    if (m_burst) {
        activity.burstTaken = m_burstTaken;
        // With an interval of 3000 ms and 1200 ms gone, 1800 remain. When the timer fires late,
        // say after 3050 ms, the result is held at 0 instead of -50.
        activity.msToNextShot = std::max<qint64>(m_burstIntervalMs - m_burstClock.elapsed(), 0);
    }
    return activity;
}

intptr_t CVideoControl::OnMessage(const platform::Message &message)
{
    // Ends both activities through their stop methods, so the captions return to idle too. Other
    // messages are ignored.
    if (message.id == msg::kCaptureSettingChanging) {
        StopRecording();
        StopBurst();
    }
    return 0;
}

void CVideoControl::RefreshParameters()
{
    // SetDevice may lead here before Create. The page is created after the boxes, so once it
    // exists the boxes read below do too.
    if (!m_page)
        return;
    CaptureParameters p;
    const CVideoOptionPage *options = m_page->OptionPage();
    p.pictureExtension = options->PictureFormat().toLower();
    p.colourMode = options->ColourMode();
    p.quality = options->PictureQuality();
    p.dpi = options->Dpi();
    const int index = options->ResolutionIndex();
    // An unbound engine reports 0 sizes, so no index passes and the resolution keeps its default.
    // With 3 sizes, indexes 0 to 2 pass while -1 and 3 do not.
    if (index >= 0 && index < m_engine.GetResolutionNum(m_device))
        p.resolution = QSize(m_engine.GetResolutionIndexWidth(m_device, index),
                             m_engine.GetResolutionIndexHeight(m_device, index));
    p.autoCrop = platform::DlgItemAs<QCheckBox>(this, kAutoCrop)->isChecked();
    p.autoCapture = platform::DlgItemAs<QCheckBox>(this, kAutoCapture)->isChecked();
    p.removeBackground = platform::DlgItemAs<QCheckBox>(this, kRemoveBackground)->isChecked();
    p.bookMode = platform::DlgItemAs<QCheckBox>(this, kBookMode)->isChecked();
    p.recordingExtension = options->RecordingFormat().toLower();
    p.recordingSizeIndex = options->RecordingSize();
    if (p == m_parameters)
        return;
    // Stored before the signal, so a slot that leads back here finds equal parameters and the
    // chain ends.
    m_parameters = p;
    emit ParametersChanged(m_parameters);
}

void CVideoControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The fill has to cover the whole widget, because WA_OpaquePaintEvent tells Qt not to erase
    // the background first.
    FillVerticalGradient(painter, rect(), DrawStyle{}, colours::kGradientLight, colours::kGradientDark);
}
