/*
 * Builds the options dialog from a table of controls and carries its values from the setters to
 * the getters. OnInitDialog copies the members into the controls once, so the setters must be
 * called before it. The naming, opening, language and web service controls write their members
 * back as soon as the user changes them, while the folder names and the port are read only in
 * done(), after its checks. The shutter key stays in its button, where ShutterKey() reads it.
 */
#include "COPtionDlg.h"

#include "CShutterKeyButton.h"
#include "OptionRules.h"
#include "ShutterKey.h"
#include "TranslatedCaptions.h"
#include "platform/DialogTemplate.h"
#include "settings/OcrLanguageTable.h"
#include "widgets/CXWinBar.h"
#include "widgets/DialogControls.h"
#include "widgets/DrawStyle.h"
#include "widgets/Gradients.h"
#include "widgets/WidgetColours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

namespace {

using platform::ControlKind;

// In dialog units.
constexpr int kWidth = 350;
// The lowest row of the table, the refusal line, ends at 316 + 18 = 334, two units above this
// height.
constexpr int kHeight = 336;
using D = COPtionDlg;
constexpr ControlKind kBox = ControlKind::CheckBox;
constexpr ControlKind kLabel = ControlKind::Label;
// The four numbers of a row are x, y, width and height in dialog units: the save directory field
// ends at 78 + 186 = 264, and 浏览 starts at 266. QT_TRANSLATE_NOOP only marks a caption for the
// translation tools; the array holds the untranslated text.
constexpr platform::ControlTemplate kControls[] = {
    {D::kSaveDirLabelId, kLabel, QT_TRANSLATE_NOOP("Dialog", "保存目录"), 13, 32, 33, 8},
    {D::kSaveDirId, ControlKind::Edit, nullptr, 78, 29, 186, 15},
    {D::kBrowseId, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "浏览"), 266, 28, 50, 14},
    {D::kPictureLabelId, kLabel, QT_TRANSLATE_NOOP("Dialog", "拍照保存目录名"), 15, 53, 57, 8},
    {D::kPictureId, ControlKind::Edit, nullptr, 77, 50, 123, 15},
    {D::kRecordLabelId, kLabel, QT_TRANSLATE_NOOP("Dialog", "录像保存目录名"), 16, 74, 57, 8},
    {D::kRecordId, ControlKind::Edit, nullptr, 77, 71, 123, 15},
    {D::kNamingLabelId, kLabel, QT_TRANSLATE_NOOP("Dialog", "命名方式"), 16, 103, 33, 8},
    {D::kOddId, kBox, QT_TRANSLATE_NOOP("Dialog", "奇数命名方式"), 82, 101, 64, 10},
    {D::kEvenId, kBox, QT_TRANSLATE_NOOP("Dialog", "偶数命名方式"), 82, 115, 64, 10},
    {D::kIntegerId, kBox, QT_TRANSLATE_NOOP("Dialog", "整数命名方式"), 82, 130, 64, 10},
    {D::kDateId, kBox, QT_TRANSLATE_NOOP("Dialog", "日期命名方式"), 82, 145, 64, 10},
    {D::kOpenLabelId, kLabel, QT_TRANSLATE_NOOP("Dialog", "图片打开方式"), 16, 162, 49, 8},
    {D::kSystemOpenId, kBox, QT_TRANSLATE_NOOP("Dialog", "系统默认工具"), 82, 161, 64, 10},
    {D::kSorelOpenId, kBox, QT_TRANSLATE_NOOP("Dialog", "Sorel编辑器"), 82, 176, 64, 10},
    {D::kLanguageLabelId, kLabel, QT_TRANSLATE_NOOP("Dialog", "文字识别语言选择"), 17, 195, 65, 8},
    {D::kLanguageId, ControlKind::ComboBox, nullptr, 96, 191, 95, 144},
    {D::kWebServiceId, kBox, QT_TRANSLATE_NOOP("Dialog", "网页调用"), 16, 213, 48, 10},
    {D::kWebPortLabelId, kLabel, QT_TRANSLATE_NOOP("Dialog", "端口"), 16, 232, 33, 8},
    {D::kWebPortId, ControlKind::Edit, nullptr, 82, 229, 45, 15},
    {D::kOriginsLabelId, kLabel, QT_TRANSLATE_NOOP("Dialog", "允许的网站"), 16, 253, 60, 8},
    {D::kOriginsId, ControlKind::ListBox, nullptr, 82, 250, 182, 40},
    {D::kRemoveOriginId, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "移除"), 266, 250, 50, 14},
    {D::kOkId, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "确定"), 88, 298, 50, 14},
    {D::kCancelId, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "取消"), 205, 298, 50, 14},
    {D::kRefusalId, kLabel, nullptr, 13, 316, 324, 18},
    {D::kShutterKeyLabelId, kLabel, QT_TRANSLATE_NOOP("Dialog", "拍照键"), 212, 53, 50, 8},
};
// The shutter key button, beside its label (dialog units).
constexpr QRect kShutterKeyPlace(266, 50, 60, 14);

// The naming method boxes in method order (0 odd, 1 even, 2 integer, 3 date).
constexpr int kNamingIds[] = {COPtionDlg::kOddId, COPtionDlg::kEvenId, COPtionDlg::kIntegerId, COPtionDlg::kDateId};
// Indexed by the opening method: 0 is the system's tool, 1 the Sorel editor. The loops over this
// array count to 2, those over kNamingIds to 4, so a new entry needs its loops changed too.
constexpr int kOpenIds[] = {COPtionDlg::kSystemOpenId, COPtionDlg::kSorelOpenId};

// The callers use the result without a null test, so the id must be that of a check box already
// created from kControls. The same holds for Edit and its line edits.
QCheckBox *Box(const QWidget *dialog, int id)
{
    return platform::DlgItemAs<QCheckBox>(dialog, id);
}

QLineEdit *Edit(const QWidget *dialog, int id)
{
    return platform::DlgItemAs<QLineEdit>(dialog, id);
}

} // namespace

COPtionDlg::COPtionDlg(QWidget *parent) : CQDiaglog(parent), m_shutterKey(shutterkey::kDefaultKey)
{
    setWindowTitle(Title());
    setAccessibleName(Title());
    // The default chooser, which SetFolderChooser replaces. getExistingDirectory returns an empty
    // string when the user cancels. The lambda captures this to make the dialog the picker's
    // parent.
    m_chooseFolder = [this](const QString &current) {
        return QFileDialog::getExistingDirectory(this, tr("保存路径"), current, QFileDialog::ShowDirsOnly);
    };
}

COPtionDlg::~COPtionDlg() = default;

QString COPtionDlg::Title()
{
    return tr("设置");
}

// The controls are created first, because everything after that looks them up by id. Initial
// values are mostly set before the signals are connected, so filling the dialog does not count as
// a choice by the user.
void COPtionDlg::OnInitDialog()
{
    CQDiaglog::OnInitDialog();
    const platform::DialogUnits units = ProgramDialogUnits();
    resize(units.MapX(kWidth), units.MapY(kHeight));
    CreateDialogControls(this, kControls, units);
    // The language list's table height includes the opened list; closed, it is one line
    // high, and the captions below it are fitted beside that line only.
    auto *languageList = platform::DlgItemAs<QComboBox>(this, kLanguageId);
    languageList->resize(languageList->width(), languageList->sizeHint().height());

    QFont buttonFont(QStringLiteral("微软雅黑"));
    // A size in pixels does not follow the screen's logical DPI, as a size in points would.
    buttonFont.setPixelSize(23);
    buttonFont.setWeight(QFont::Normal);
    for (const int id : {kOkId, kCancelId})
        platform::DlgItem(this, id)->setFont(buttonFont);
    // The large font's line is taller than the table's buttons: they grow to hold it.
    FitButtonHeights(this, kControls);
    // Its check boxes are a pixel short for their Chinese captions in this desktop's font.
    FitTranslatedCaptions(this, kControls, units.MapX(4), width() - units.MapX(4), true);

    // The save directory is shown, not typed: only 浏览 changes it.
    QLineEdit *saveDir = Edit(this, kSaveDirId);
    saveDir->setReadOnly(true);
    saveDir->setText(m_saveDirectory);
    Edit(this, kPictureId)->setText(m_pictureFolderName);
    Edit(this, kRecordId)->setText(m_recordFolderName);
    NameByLabel(this, kSaveDirId, kSaveDirLabelId);
    NameByLabel(this, kPictureId, kPictureLabelId);
    NameByLabel(this, kRecordId, kRecordLabelId);
    NameByLabel(this, kLanguageId, kLanguageLabelId);

    for (int method = 0; method < 4; ++method) {
        QCheckBox *box = Box(this, kNamingIds[method]);
        // A method outside 0 to 3 matches no box and leaves all four clear.
        box->setChecked(method == m_namingMethod);
        GiveLightBackground(box);
        // clicked is sent for the user's clicks but not for setChecked, so ChooseNaming can set
        // all the boxes without being called again by its own changes.
        connect(box, &QCheckBox::clicked, this, [this, method] { ChooseNaming(method); });
    }
    for (int method = 0; method < 2; ++method) {
        QCheckBox *box = Box(this, kOpenIds[method]);
        box->setChecked(method == m_openMethod);
        GiveLightBackground(box);
        connect(box, &QCheckBox::clicked, this, [this, method] { ChooseOpen(method); });
    }

    auto *shutterKey = new CShutterKeyButton(this);
    // This button is not in kControls, so it gets its id here; ShutterKey() and OnEscape() find it
    // by that id.
    platform::SetDlgItemId(shutterKey, kShutterKeyId);
    shutterKey->setGeometry(units.Map(kShutterKeyPlace));
    // SetKey puts the default in place of a key that cannot be the shutter key, so the button may
    // hold another key than m_shutterKey.
    shutterKey->SetKey(m_shutterKey);
    shutterKey->show();
    NameByLabel(this, kShutterKeyId, kShutterKeyLabelId);
    QCheckBox *web = Box(this, kWebServiceId);
    web->setChecked(m_webService);
    GiveLightBackground(web);
    web->setAccessibleName(web->text());
    connect(web, &QCheckBox::toggled, this, [this](bool on) { m_webService = on; });
    QLineEdit *port = Edit(this, kWebPortId);
    // Five characters hold 65535, the highest port that done() accepts.
    port->setMaxLength(5);
    port->setText(QString::number(m_webPort));
    NameByLabel(this, kWebPortId, kWebPortLabelId);
    auto *origins = platform::DlgItemAs<QListWidget>(this, kOriginsId);
    origins->addItems(m_origins);
    NameByLabel(this, kOriginsId, kOriginsLabelId);
    auto *remove = platform::DlgItemAs<QPushButton>(this, kRemoveOriginId);
    remove->setAccessibleName(remove->text());
    // Off until the list reports a current row; row -1, no current item, turns it off again.
    remove->setEnabled(false);
    connect(origins, &QListWidget::currentRowChanged, this,
            [remove](int row) { remove->setEnabled(row >= 0); });
    connect(remove, &QPushButton::clicked, this, &COPtionDlg::RemoveSelectedOrigin);

    auto *refusal = platform::DlgItemAs<QLabel>(this, kRefusalId);
    refusal->setAccessibleName(tr("提示"));
    refusal->setWordWrap(true);
    refusal->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0);"));
    refusal->hide();

    connect(platform::DlgItemAs<QPushButton>(this, kBrowseId), &QPushButton::clicked, this, &COPtionDlg::Browse);
    connect(platform::DlgItemAs<QPushButton>(this, kOkId), &QPushButton::clicked, this, &COPtionDlg::accept);
    connect(platform::DlgItemAs<QPushButton>(this, kCancelId), &QPushButton::clicked, this, &COPtionDlg::reject);

    if (WinBar())
        WinBar()->SetTitle(Title());

    auto *languages = platform::DlgItemAs<QComboBox>(this, kLanguageId);
    if (m_ocrAvailable) {
        for (const OcrLanguage &row : OcrLanguageTable)
            languages->addItem(OcrLanguageLabel(row.index));
        // The index is a position in OcrLanguageTable, as the rows are added in table order. One
        // outside the table shows an empty choice, and m_languageIndex keeps its value until the
        // user picks a row.
        const bool known = m_languageIndex >= 0 && m_languageIndex < int(OcrLanguageTable.size());
        languages->setCurrentIndex(known ? m_languageIndex : -1);
        connect(languages, &QComboBox::currentIndexChanged, this, [this](int row) {
            if (row >= 0)
                m_languageIndex = row;
        });
    } else {
        // The list stays empty and unconnected here, so LanguageIndex() gives back the value that
        // was set.
        languages->hide();
        platform::DlgItem(this, kLanguageLabelId)->hide();
    }

    CentreOnWorkArea();
    setFocus();
}

// Makes the four check boxes work as one exclusive choice. A click on a box that is already
// checked clears it, so every box is set again: with 3 chosen, clicking the date box unchecks it,
// and the loop checks it once more because 3 == method.
void COPtionDlg::ChooseNaming(int method)
{
    m_namingMethod = method;
    for (int other = 0; other < 4; ++other)
        Box(this, kNamingIds[other])->setChecked(other == method);
}

void COPtionDlg::ChooseOpen(int method)
{
    // Stored at the click, before any confirm, and not put back by a cancel; the getter's value
    // counts only after the dialog was accepted.
    m_openMethod = method;
    for (int other = 0; other < 2; ++other)
        Box(this, kOpenIds[other])->setChecked(other == method);
}

// Does not call the base class, so Esc does nothing here except end a wait; CancelWaiting returns
// at once when the button is not waiting.
void COPtionDlg::OnEscape()
{
    if (auto *button = platform::DlgItemAs<CShutterKeyButton>(this, kShutterKeyId))
        button->CancelWaiting();
}

int COPtionDlg::ShutterKey() const
{
    const auto *button = platform::DlgItemAs<CShutterKeyButton>(this, kShutterKeyId);
    // Before OnInitDialog there is no button yet, and the key given to SetShutterKey is returned
    // instead.
    return button ? button->Key() : m_shutterKey;
}

void COPtionDlg::Browse()
{
    const QString chosen = m_chooseFolder ? m_chooseFolder(m_saveDirectory) : QString();
    if (!options::AcceptPickedFolder(chosen))
        return;
    // The member and the field change together: done() checks and hands back the member, while the
    // user sees the field. A folder that is not accepted changes neither.
    m_saveDirectory = chosen;
    Edit(this, kSaveDirId)->setText(chosen);
}

void COPtionDlg::RemoveSelectedOrigin()
{
    auto *origins = platform::DlgItemAs<QListWidget>(this, kOriginsId);
    QListWidgetItem *item = origins->currentItem();
    if (!item)
        return;
    // The text is copied before the item is deleted. m_origins stays as it was; the caller learns
    // of removals from RemovedOrigins alone.
    m_removedOrigins << item->text();
    // Deleting a QListWidgetItem also takes it out of its list, so the count below is already the
    // new one.
    delete item;
    if (origins->count() == 0)
        platform::DlgItem(this, kRemoveOriginId)->setEnabled(false);
}

// An empty text hides the line; a new reason replaces the one shown before.
void COPtionDlg::Refuse(const QString &why)
{
    auto *refusal = platform::DlgItemAs<QLabel>(this, kRefusalId);
    refusal->setText(why);
    refusal->setVisible(!why.isEmpty());
}

// QDialog's accept() and reject() both end here, so the checks cover every way of confirming that
// goes through accept(). Returning without calling the base class is what keeps the dialog open.
void COPtionDlg::done(int result)
{
    if (result != Accepted)
        m_removedOrigins.clear(); // a cancel removes nothing
    if (result == Accepted) {
        const QString pictures = Edit(this, kPictureId)->text();
        const QString recordings = Edit(this, kRecordId)->text();
        const QString problem = options::OptionsProblem(m_saveDirectory, pictures, recordings);
        if (!problem.isEmpty()) {
            Refuse(problem);
            return; // stays open; nothing is handed back
        }
        bool portIsNumber = false;
        // toInt reports failure for an empty or non-numeric text, and the range is tested apart
        // from that: " 8080 " is trimmed and accepted, 80 is below 1024 and refused, and 99999 is
        // a number but above 65535.
        const int port = Edit(this, kWebPortId)->text().trimmed().toInt(&portIsNumber);
        if (!portIsNumber || port < 1024 || port > 65535) {
            Refuse(tr("端口必须是1024到65535之间的数字。"));
            return;
        }
        // Assigned only after both checks have passed, so a refused confirm leaves the port and
        // both folder names at their earlier values.
        m_webPort = port;
        m_pictureFolderName = pictures;
        m_recordFolderName = recordings;
    }
    CQDiaglog::done(result);
}

void COPtionDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The gradient goes first and the frame on top of it; the other way round the fill could cover
    // the frame.
    FillVerticalGradient(painter, InnerArea(), DrawStyle {}, colours::kGradientLight, colours::kGradientDark);
    PaintFrame(painter, WindowRect());
}
