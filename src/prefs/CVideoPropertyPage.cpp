/*
 * Builds one row of label, slider and value text for each entry of a table, and keeps the rows in
 * step with the camera engine. The engine is written to when the user moves a slider, clicks an
 * automatic box or presses the default button. Values read from the engine go into the sliders
 * with signals blocked, so loading them never counts as a change. The device may arrive before or
 * after the controls exist: m_device keeps it, and m_built tells whether there are rows to fill.
 */
#include "CVideoPropertyPage.h"

#include "TranslatedCaptions.h"
#include "camera/CameraEngine.h"
#include "platform/DialogTemplate.h"
#include "widgets/DialogControls.h"
#include "widgets/DrawStyle.h"
#include "widgets/Gradients.h"
#include "widgets/WidgetColours.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <vector>

using platform::ControlKind;
using platform::ControlTemplate;

// Rows stand in screen order, top to bottom by y, so the engine numbers run 1, 2, 5, 3, 4, 6, 7,
// 8. The signal handlers keep references to these entries, which works because the array lives as
// long as the program.
const CVideoPropertyPage::Property CVideoPropertyPage::kProperties[8] = {
    {1, 1017, 1026, QT_TRANSLATE_NOOP("Dialog", "亮度"), 1036, 0, 1, 0},      // brightness
    {2, 1020, 1029, QT_TRANSLATE_NOOP("Dialog", "对比度"), 1037, 0, 18, 0},   // contrast
    {5, 1022, 1030, QT_TRANSLATE_NOOP("Dialog", "清晰度"), 1038, 0, 35, 0},   // sharpness
    {3, 1021, 1031, QT_TRANSLATE_NOOP("Dialog", "色度"), 1039, 0, 53, 0},     // hue
    {4, 1024, 1032, QT_TRANSLATE_NOOP("Dialog", "饱和度"), 1040, 0, 72, 0},   // saturation
    {6, 1023, 1033, QT_TRANSLATE_NOOP("Dialog", "伽马"), 1041, 0, 90, 0},     // gamma
    {7, 1025, 1034, QT_TRANSLATE_NOOP("Dialog", "白平衡"), 1042, 1018, 109, 107}, // white balance
    {8, 1027, 1035, QT_TRANSLATE_NOOP("Dialog", "曝光"), 1043, 1028, 126, 126},  // exposure
};

namespace {

constexpr int kSliderX = 57, kSliderWidth = 100, kSliderHeight = 11;
constexpr int kLabelX = 18, kLabelWidth = 36, kLabelHeight = 10;
constexpr int kValueX = 167, kValueWidth = 37, kValueHeight = 11;
constexpr int kAutomaticX = 213, kAutomaticWidth = 30, kAutomaticHeight = 10;

// The rows' controls follow from kProperties; the button ends the table.
std::vector<ControlTemplate> Controls()
{
    std::vector<ControlTemplate> controls;
    for (const CVideoPropertyPage::Property &p : CVideoPropertyPage::kProperties) {
        controls.push_back({p.labelId, ControlKind::Label, p.label, kLabelX, p.y + 1, kLabelWidth, kLabelHeight});
        controls.push_back({p.sliderId, ControlKind::Slider, nullptr, kSliderX, p.y, kSliderWidth, kSliderHeight});
        controls.push_back({p.valueId, ControlKind::Label, "", kValueX, p.y, kValueWidth, kValueHeight});
        // Only white balance and exposure have a non-zero id here; the same test guards each later
        // lookup of the box, which the other rows do not have.
        if (p.automaticId)
            controls.push_back({p.automaticId, ControlKind::CheckBox, QT_TRANSLATE_NOOP("Dialog", "自动"), kAutomaticX,
                                p.automaticY, kAutomaticWidth, kAutomaticHeight});
    }
    controls.push_back(
        {CVideoPropertyPage::kDefaultButton, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "默认值"), 81, 152, 50, 14});
    return controls;
}

} // namespace

CVideoPropertyPage::CVideoPropertyPage(const CameraEngine &engine, QWidget *parent)
    : CTabCellView1(parent), m_engine(engine)
{
    SetCaption(tr("视频属性"));
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CVideoPropertyPage::OnInitDialog()
{
    const std::vector<ControlTemplate> controls = Controls();
    const platform::DialogUnits units = ProgramDialogUnits();
    CreateDialogControls(this, controls, units);
    // Captions may widen up to the right edge of the automatic column, 213 + 30 = 243 dialog
    // units. This has to follow the creation of the controls, whose geometry it adjusts.
    FitTranslatedCaptions(this, controls, units.MapX(2), units.MapX(kAutomaticX + kAutomaticWidth));
    for (const Property &p : kProperties) {
        auto *slider = platform::DlgItemAs<QSlider>(this, p.sliderId);
        slider->setTickPosition(QSlider::NoTicks);
        GiveLightBackground(slider);
        NameByLabel(this, p.sliderId, p.labelId);
        // The lambda refers to the table entry itself, so the reference stays valid after the loop
        // ends.
        connect(slider, &QSlider::valueChanged, this, [this, &p](int position) { OnSliderMoved(p, position); });
        if (p.automaticId) {
            auto *box = platform::DlgItemAs<QCheckBox>(this, p.automaticId);
            box->setAccessibleName(tr("%1自动").arg(platform::ControlText(p.label)));
            GiveLightBackground(box);
            // Connected to clicked, not toggled: setChecked in SetDevice and OnDefaults emits only
            // toggled, so showing the camera's mode does not send it back.
            connect(box, &QCheckBox::clicked, this, [this, &p](bool checked) { OnAutomaticClicked(p, checked); });
        }
    }
    connect(platform::DlgItemAs<QPushButton>(this, kDefaultButton), &QPushButton::clicked, this,
            &CVideoPropertyPage::OnDefaults);
    // Set before the call below, because SetDevice returns early on an unbuilt page. A device
    // handed over earlier gets its rows loaded here.
    m_built = true;
    if (m_device)
        SetDevice(m_device);
}

void CVideoPropertyPage::ShowValue(const Property &property, int value)
{
    platform::DlgItemAs<QLabel>(this, property.valueId)->setText(QString::number(value));
}

// Used by OnDefaults after it has written to the engine. With signals on, setValue would run
// OnSliderMoved, which sends the value again with automatic 0 and so would switch off the mode
// just sent. The value text is not touched, so the caller pairs this with ShowValue.
void CVideoPropertyPage::SetSliderQuietly(const Property &property, int value)
{
    // Only the user's moves are changes for the camera.
    auto *slider = platform::DlgItemAs<QSlider>(this, property.sliderId);
    const QSignalBlocker blocker(slider);
    slider->setValue(value);
}

void CVideoPropertyPage::SetDevice(TvDevice device)
{
    // Stored before the check, so that OnInitDialog can pick it up later. A zero device leaves the
    // rows showing what they showed, but the handlers then send nothing.
    m_device = device;
    if (!m_built || !m_device)
        return;
    for (const Property &p : kProperties) {
        const int maximum = m_engine.GetVideoPro(m_device, p.engineNumber, kMaximum);
        const int minimum = m_engine.GetVideoPro(m_device, p.engineNumber, kMinimum);
        const int current = m_engine.GetVideoPro(m_device, p.engineNumber, kCurrent);
        m_engine.GetVideoPro(m_device, p.engineNumber, kDefault);
        const int automatic = m_engine.GetVideoPro(m_device, p.engineNumber, kAutomatic);
        // Written directly, since the blocked slider below does not reach OnSliderMoved, which
        // otherwise updates the text.
        ShowValue(p, current);
        auto *slider = platform::DlgItemAs<QSlider>(this, p.sliderId);
        {
            // The range alone can move the slider: a position of 50 under a new range of 60 to 100
            // jumps to 60, and with signals on that 60 would be sent to the camera.
            const QSignalBlocker blocker(slider);
            slider->setRange(minimum, maximum);
            slider->setValue(current);
        }
        if (p.automaticId) {
            platform::DlgItemAs<QCheckBox>(this, p.automaticId)->setChecked(automatic != 0);
            // While the camera controls the property itself, the slider is locked.
            slider->setEnabled(automatic == 0);
        }
    }
}

void CVideoPropertyPage::OnSliderMoved(const Property &property, int position)
{
    if (!m_device)
        return;
    ShowValue(property, position);
    // The last argument is the automatic flag; a move by hand sends 0, manual mode.
    m_engine.SetVideoPro(m_device, property.engineNumber, position, 0);
}

void CVideoPropertyPage::OnAutomaticClicked(const Property &property, bool automatic)
{
    platform::DlgItem(this, property.sliderId)->setEnabled(!automatic);
    if (!m_device)
        return;
    // The engine takes value and mode in one call, so the current value is read and sent along
    // with the new mode.
    const int value = m_engine.GetVideoPro(m_device, property.engineNumber, kCurrent);
    m_engine.SetVideoPro(m_device, property.engineNumber, value, automatic ? 1 : 0);
}

void CVideoPropertyPage::OnDefaults()
{
    if (!m_device)
        return;
    for (const Property &p : kProperties) {
        const int value = m_engine.GetVideoPro(m_device, p.engineNumber, kDefault);
        // The automatic mode is read and sent back with the default value, so that restoring
        // defaults does not turn it off; rows without the mode send 0.
        const int automatic = p.automaticId ? m_engine.GetVideoPro(m_device, p.engineNumber, kAutomatic) : 0;
        ShowValue(p, value);
        m_engine.SetVideoPro(m_device, p.engineNumber, value, automatic);
        SetSliderQuietly(p, value);
        if (p.automaticId) {
            platform::DlgItemAs<QCheckBox>(this, p.automaticId)->setChecked(automatic != 0);
            platform::DlgItem(this, p.sliderId)->setEnabled(automatic == 0);
        }
    }
    update();
}

// Has to cover the whole of rect(): the constructor set WA_OpaquePaintEvent, so Qt does not clear
// the background first and unpainted pixels would keep stale content.
void CVideoPropertyPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FillVerticalGradient(painter, rect(), DrawStyle{}, colours::kGradientLight, colours::kGradientDark);
}
