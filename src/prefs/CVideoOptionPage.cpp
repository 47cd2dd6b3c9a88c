/*
 * Shows the capture and recording choices and passes changes of resolution and MJPEG mode on to
 * the camera engine. Most lists are filled once, in OnInitDialog, from fixed entries, and the
 * query methods read them on demand. The resolution list depends on the device and is rebuilt by
 * FillResolutions when a device is set or the MJPEG mode changes. SetDevice may come before or
 * after the controls are built; m_built tells the two cases apart.
 */
#include "CVideoOptionPage.h"

#include "TranslatedCaptions.h"
#include "VideoOptionLists.h"
#include "camera/CameraEngine.h"
#include "platform/DialogTemplate.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"
#include "widgets/DialogControls.h"
#include "widgets/DrawStyle.h"
#include "widgets/Gradients.h"
#include "widgets/WidgetColours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPainter>

using platform::ControlKind;
using platform::ControlTemplate;

namespace {

// Wide enough for "2592 X 1944" beside the arrow of this desktop's drop-down lists;
// the MJPEG box keeps its distance from the resolution list.
constexpr int kListWidth = 64;
constexpr int kListHeight = 12;

using P = CVideoOptionPage;
constexpr ControlKind kLabel = ControlKind::Label;
constexpr ControlKind kList = ControlKind::ComboBox;
// The MJPEG box starts at 114, one unit after the resolution list ends at 49 + 64 = 113, so a
// wider kListWidth would run into it.
constexpr ControlTemplate kControls[] = {
    {P::kResolutionList, kList, nullptr, 49, 9, kListWidth, kListHeight},
    {P::kResolutionLabel, kLabel, QT_TRANSLATE_NOOP("Dialog", "分辨率"), 17, 12, 30, 10},
    {P::kPictureFormatList, kList, nullptr, 49, 29, kListWidth, kListHeight},
    {P::kPictureFormatLabel, kLabel, QT_TRANSLATE_NOOP("Dialog", "图片格式"), 13, 32, 34, 10},
    {P::kQualityList, kList, nullptr, 49, 47, kListWidth, kListHeight},
    {P::kQualityLabel, kLabel, QT_TRANSLATE_NOOP("Dialog", "图片质量"), 13, 51, 34, 10},
    {P::kColourList, kList, nullptr, 49, 66, kListWidth, kListHeight},
    {P::kColourLabel, kLabel, QT_TRANSLATE_NOOP("Dialog", "颜色模式"), 13, 69, 34, 10},
    {P::kDpiList, kList, nullptr, 49, 86, kListWidth, kListHeight},
    {P::kDpiLabel, kLabel, "DPI", 17, 89, 30, 10},
    {P::kIntervalList, kList, nullptr, 49, 107, kListWidth, kListHeight},
    {P::kIntervalLabel, kLabel, QT_TRANSLATE_NOOP("Dialog", "定时拍\n照间隔"), 15, 107, 24, 21},
    {P::kMjpegBox, ControlKind::CheckBox, "MJPEG", 114, 11, 34, 10},
    {P::kRecordingSizeList, kList, nullptr, 190, 9, kListWidth, kListHeight},
    {P::kRecordingSizeLabel, kLabel, QT_TRANSLATE_NOOP("Dialog", "录像大小"), 149, 11, 38, 10},
    {P::kRecordingFormatList, kList, nullptr, 190, 30, kListWidth, kListHeight},
    {P::kRecordingFormatLabel, kLabel, QT_TRANSLATE_NOOP("Dialog", "录像格式"), 149, 32, 38, 10},
    {P::kRecordingQualityList, kList, nullptr, 190, 48, kListWidth, kListHeight},
    {P::kRecordingQualityLabel, kLabel, QT_TRANSLATE_NOOP("Dialog", "录像质量"), 150, 49, 38, 10},
};

// One list with fixed entries: its control, the label that names it, the function that returns its
// entries and the row selected at first.
struct ListFill
{
    int id;
    int label;
    QStringList (*entries)();
    int selected;
};

// The resolution list is left out because its entries come from the device.
const ListFill kLists[] = {
    {CVideoOptionPage::kPictureFormatList, CVideoOptionPage::kPictureFormatLabel, videooptions::PictureFormats,
     videooptions::kDefaultPictureFormat},
    {CVideoOptionPage::kRecordingFormatList, CVideoOptionPage::kRecordingFormatLabel, videooptions::RecordingFormats,
     videooptions::kDefaultRecordingFormat},
    {CVideoOptionPage::kRecordingQualityList, CVideoOptionPage::kRecordingQualityLabel,
     videooptions::RecordingQualities, videooptions::kDefaultRecordingQuality},
    {CVideoOptionPage::kIntervalList, CVideoOptionPage::kIntervalLabel, videooptions::IntervalTexts,
     videooptions::kDefaultIntervalIndex},
    {CVideoOptionPage::kDpiList, CVideoOptionPage::kDpiLabel, videooptions::DpiTexts, videooptions::kDefaultDpiIndex},
    {CVideoOptionPage::kQualityList, CVideoOptionPage::kQualityLabel, videooptions::QualityTexts,
     videooptions::kDefaultQualityIndex},
    {CVideoOptionPage::kColourList, CVideoOptionPage::kColourLabel, videooptions::ColourModes,
     videooptions::kDefaultColourMode},
    {CVideoOptionPage::kRecordingSizeList, CVideoOptionPage::kRecordingSizeLabel, videooptions::RecordingSizes,
     videooptions::kDefaultRecordingSize},
};

} // namespace

CVideoOptionPage::CVideoOptionPage(const CameraEngine &engine, QWidget *parent) : CTabCellView1(parent), m_engine(engine)
{
    SetCaption(tr("选项"));
    setAutoFillBackground(false);
    // Tells Qt not to clear the background first, so paintEvent has to cover the whole widget,
    // which its gradient over rect() does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CVideoOptionPage::OnInitDialog()
{
    const platform::DialogUnits units = ProgramDialogUnits();
    CreateDialogControls(this, kControls, units);
    // The right limit, 190 + 64 = 254, is the right edge of the recording lists.
    FitTranslatedCaptions(this, kControls, units.MapX(2), units.MapX(190 + kListWidth));
    for (const ListFill &list : kLists) {
        auto *combo = platform::DlgItemAs<QComboBox>(this, list.id);
        // The entry itself rides along as the item's data: the queries read it, the user
        // reads its translation.
        for (const QString &entry : list.entries())
            combo->addItem(videooptions::ShownText(entry), entry);
        combo->setCurrentIndex(list.selected);
        NameByLabel(this, list.id, list.label);
    }
    NameByLabel(this, kResolutionList, kResolutionLabel);
    GiveLightBackground(platform::DlgItem(this, kMjpegBox));

    // activated is sent only when the user picks a row. Filling the list or calling
    // setCurrentIndex does not send it, so FillResolutions never switches the camera by itself.
    connect(platform::DlgItemAs<QComboBox>(this, kResolutionList), &QComboBox::activated, this,
            &CVideoOptionPage::OnResolutionChosen);
    connect(platform::DlgItemAs<QCheckBox>(this, kMjpegBox), &QCheckBox::clicked, this,
            &CVideoOptionPage::OnMjpegClicked);
    m_built = true;
    // A device set before the controls existed was only stored; this second call fills in what
    // depends on it.
    if (m_device)
        SetDevice(m_device);
}

void CVideoOptionPage::SetDevice(TvDevice device)
{
    // Stored before the test, so that OnInitDialog can pick the device up when the page is not
    // built yet.
    m_device = device;
    if (!m_built || !m_device)
        return;
    if (m_engine.GetResolutionNum(m_device) == 0)
        return;
    platform::DlgItem(this, kMjpegBox)->setVisible(m_engine.IsMjpegSupport(m_device) != 0);
    FillResolutions();
}

void CVideoOptionPage::FillResolutions()
{
    auto *list = platform::DlgItemAs<QComboBox>(this, kResolutionList);
    // Without a device or sizes the list ends up empty: it never keeps another mode's sizes.
    const int n = m_device ? m_engine.GetResolutionNum(m_device) : 0;
    list->clear();
    for (int i = 0; i < n; ++i)
        list->addItem(videooptions::ResolutionText(m_engine.GetResolutionIndexWidth(m_device, i),
                                                   m_engine.GetResolutionIndexHeight(m_device, i)));
    // Selects the last size; for an empty list this is -1, Qt's value for no selection.
    list->setCurrentIndex(list->count() - 1);
}

void CVideoOptionPage::AnnounceChange()
{
    platform::SendMessage(Target(), msg::kCaptureSettingChanging, 0, 0);
}

void CVideoOptionPage::OnResolutionChosen(int index)
{
    // The row is checked against the engine's present count, not the list's, because it is used as
    // an index into the engine's sizes.
    if (!m_device || index < 0 || index >= m_engine.GetResolutionNum(m_device))
        return;
    const int width = m_engine.GetResolutionIndexWidth(m_device, index);
    const int height = m_engine.GetResolutionIndexHeight(m_device, index);
    // The target is told before the resolution is set, so it hears of the change while the old
    // size is still in use.
    AnnounceChange();
    m_engine.SetResolution(m_device, width, height);
}

// The mode is switched first, and the selected row is then looked up among the sizes of the new
// mode. If row 4 was selected and the new mode offers 3 sizes, the index test fails, no resolution
// is set and the list is only refilled.
void CVideoOptionPage::OnMjpegClicked(bool checked)
{
    m_engine.SetMjpegFormat(m_device, checked ? 1 : 0);
    const int n = m_device ? m_engine.GetResolutionNum(m_device) : 0;
    const int index = ListIndex(kResolutionList);
    if (n > 0 && index >= 0 && index < n) {
        // The sizes are asked again: the camera may offer others in the new mode.
        const int width = m_engine.GetResolutionIndexWidth(m_device, index);
        const int height = m_engine.GetResolutionIndexHeight(m_device, index);
        AnnounceChange();
        m_engine.SetResolution(m_device, width, height);
    }
    FillResolutions();
}

// Returns the untranslated entry stored as item data, so the results do not depend on the
// interface's language. The items of the resolution list carry no data, and for them the shown
// text is returned. With no row selected the result is empty.
QString CVideoOptionPage::ListText(int id) const
{
    const auto *list = platform::DlgItemAs<QComboBox>(this, id);
    if (!list)
        return {};
    const QVariant entry = list->currentData();
    return entry.isValid() ? entry.toString() : list->currentText();
}

// Gives -1 both for a missing list and for one without a selection, so callers need a single test.
int CVideoOptionPage::ListIndex(int id) const
{
    const auto *list = platform::DlgItemAs<QComboBox>(this, id);
    return list ? list->currentIndex() : -1;
}

QString CVideoOptionPage::PictureFormat() const
{
    // Upper case, whatever the spelling of the entry, so the result can be compared in one form.
    return ListText(kPictureFormatList).toUpper();
}

QString CVideoOptionPage::RecordingFormat() const
{
    return ListText(kRecordingFormatList).toUpper();
}

int CVideoOptionPage::PictureQuality() const
{
    // The quality is derived from the row number, so the order of the quality entries matters.
    return videooptions::QualityOfIndex(ListIndex(kQualityList));
}

// The mode is the row number itself; reordering the entries of ColourModes would change what a
// returned value stands for.
int CVideoOptionPage::ColourMode() const
{
    return ListIndex(kColourList);
}

int CVideoOptionPage::Dpi() const
{
    // Taken from the entry's text rather than its row, so the order of the entries does not matter
    // here.
    return videooptions::LeadingNumber(ListText(kDpiList));
}

int CVideoOptionPage::CaptureInterval() const
{
    // Reads the untranslated entry, so a translated caption does not affect the seconds.
    return videooptions::IntervalSeconds(ListText(kIntervalList));
}

int CVideoOptionPage::RecordingSize() const
{
    return ListIndex(kRecordingSizeList);
}

int CVideoOptionPage::ResolutionIndex() const
{
    return ListIndex(kResolutionList);
}

// Compares the size selected in the list with the one the camera delivers now. There is no result
// without a device or with a row outside the engine's sizes, so callers must test the optional
// before using it.
std::optional<ScaleFactors> CVideoOptionPage::ResolutionScaleFactors(bool swap) const
{
    const int index = ResolutionIndex();
    if (!m_device || index < 0 || index >= m_engine.GetResolutionNum(m_device))
        return std::nullopt;
    const QSize chosen(m_engine.GetResolutionIndexWidth(m_device, index), m_engine.GetResolutionIndexHeight(m_device, index));
    const QSize current(m_engine.GetCurtResolutionWidth(m_device), m_engine.GetCurtResolutionHeight(m_device));
    return ResolutionScale(chosen, current, swap);
}

void CVideoOptionPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FillVerticalGradient(painter, rect(), DrawStyle{}, colours::kGradientLight, colours::kGradientDark);
}
