#include "CIDCardDlg.h"

#include "CIDPhotoViewer.h"
#include "CIdCardShower.h"
#include "CIdCardReader.h"
#include "CardFiles.h"
#include "CardReadingThread.h"
#include "imagekit/Picture.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "widgets/CSavedNotice.h"
#include "widgets/CXWinBar.h"
#include "widgets/DialogControls.h"
#include "widgets/DrawStyle.h"
#include "widgets/Gradients.h"
#include "widgets/WidgetColours.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

using platform::ControlKind;

constexpr const char *kTemplateResource = ":/res/148.png";
// The export button keeps its size from the dialog table (dialog units).
constexpr platform::ControlTemplate kControls[] = {
    {CIDCardDlg::kExportId, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "导出图片"), 0, 0, 50, 14},
};
constexpr int kButtonBottomGap = 5;

// The boxes' accessible names, in slot order.
constexpr const char *kFieldNames[cardpicture::kFieldCount] = {
    QT_TRANSLATE_NOOP("CIDCardDlg", "姓名"),
    QT_TRANSLATE_NOOP("CIDCardDlg", "性别"),
    QT_TRANSLATE_NOOP("CIDCardDlg", "民族"),
    QT_TRANSLATE_NOOP("CIDCardDlg", "出生年"),
    QT_TRANSLATE_NOOP("CIDCardDlg", "出生月"),
    QT_TRANSLATE_NOOP("CIDCardDlg", "出生日"),
    QT_TRANSLATE_NOOP("CIDCardDlg", "住址"),
    QT_TRANSLATE_NOOP("CIDCardDlg", "公民身份号码"),
    QT_TRANSLATE_NOOP("CIDCardDlg", "签发机关"),
    QT_TRANSLATE_NOOP("CIDCardDlg", "有效期限"),
};

} // namespace

CIDCardDlg::CIDCardDlg(QWidget *parent, CardReaderSettings settings)
    : CQDiaglog(parent), m_readerSettings(std::move(settings))
{
    setWindowTitle(tr(kTitle));
    setAccessibleName(tr(kTitle));
    m_chooseExport = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, tr("导出图片"), suggested, tr("JPEG 图片 (*.jpg)"));
    };
    m_notify = [this](const QString &text) { QMessageBox::warning(this, tr(kTitle), text); };
}

CIDCardDlg::~CIDCardDlg()
{
    if (m_reading)
        m_reading->Stop();
}

void CIDCardDlg::OnInitDialog()
{
    CQDiaglog::OnInitDialog();

    imagekit::Picture cardTemplate;
    if (cardTemplate.LoadResource(QString::fromLatin1(kTemplateResource)))
        m_template = cardTemplate.View().convertToFormat(QImage::Format_ARGB32_Premultiplied);

    const platform::DialogUnits units = ProgramDialogUnits();
    CreateDialogControls(this, kControls, units);
    auto *exportButton = platform::DlgItemAs<QPushButton>(this, kExportId);
    connect(exportButton, &QPushButton::clicked, this, &CIDCardDlg::Export);
    // Until a card has been read here there is nothing to export but the empty card.
    exportButton->setEnabled(false);

    const int bar = NormalBarHeight();
    if (!m_template.isNull()) {
        resize(m_template.width(), bar + kBottomBandHeight + m_template.height());
        CentreOnWorkArea();
        m_cardArea = QRect(0, bar, m_template.width(), kBottomBandHeight + m_template.height());
        // A caption longer than the table's width (as in some languages) widens the button
        // about its centre instead of being cut.
        const int captionWidth = exportButton->fontMetrics().horizontalAdvance(exportButton->text()) + 12;
        const QSize button(std::max(units.MapX(kControls[0].width), captionWidth), units.MapY(kControls[0].height));
        exportButton->setGeometry((width() - button.width()) / 2, height() - kButtonBottomGap - button.height(),
            button.width(), button.height());
    } else {
        m_cardArea = QRect(0, bar, width(), std::max(height() - bar, 0));
        exportButton->hide();
    }

    const QFont font = cardpicture::FieldFont();
    for (int slot = 0; slot < cardpicture::kFieldCount; ++slot) {
        auto *box = new CIdCardShower(this);
        platform::SetDlgItemId(box, kFirstFieldId + slot);
        box->setGeometry(cardpicture::kFieldSlots[slot].Rect().translated(0, bar));
        box->setFont(font);
        box->setAccessibleName(tr(kFieldNames[slot]));
        box->show();
    }

    m_photoBox = new CIDPhotoViewer(this);
    platform::SetDlgItemId(m_photoBox, kPhotoId);
    m_photoBox->setAccessibleName(tr("照片"));
    m_photoBox->setGeometry(0, 0, 0, 0);
    m_photoBox->show();

    if (WinBar()) {
        WinBar()->SetTitle(tr(kTitle));
        WinBar()->update();
    }

    // Nothing of a read a crash interrupted may pass for the next card, or stay.
    cardfiles::DeleteLeftovers(CIdCardReader::FilePrefix());
    m_reading = std::make_unique<CardReadingThread>(Handle(), m_readerSettings);
    m_reading->Start();
}

intptr_t CIDCardDlg::OnMessage(const platform::Message &message)
{
    if (message.id != msg::kCardReadCycleEnded)
        return CQDiaglog::OnMessage(message);
    if (message.wparam == CardReadingThread::kCardSetAside) {
        if (m_notify)
            m_notify(tr(kCardSetAsideNotice));
        return 0;
    }
    if (message.wparam == CardReadingThread::kLibraryMissing) {
        // Once per opening: the thread keeps trying, the user is told once.
        if (!m_libraryNoticeShown) {
            m_libraryNoticeShown = true;
            if (m_notify)
                m_notify(tr(kLibraryMissingNotice));
        }
        return 0;
    }
    ShowRecord();
    return 0;
}

void CIDCardDlg::ShowRecord()
{
    if (!m_reading)
        return;
    // Only a card read since the last one shown replaces the boxes: a cycle that found
    // no card leaves them, and what the user typed into them, as they are.
    quint64 cardsRead = 0;
    const IdCardRecord record = m_reading->Record(&cardsRead);
    if (cardsRead == m_cardsShown)
        return;
    m_cardsShown = cardsRead;
    const cardpicture::FieldTexts texts = cardpicture::RecordFieldTexts(record);
    for (int slot = 0; slot < cardpicture::kFieldCount; ++slot) {
        if (auto *box = platform::DlgItemAs<CIdCardShower>(this, kFirstFieldId + slot))
            box->setPlainText(texts[slot]);
    }
    if (auto *exportButton = platform::DlgItemAs<QPushButton>(this, kExportId))
        exportButton->setEnabled(true);
    m_photo = record.photo.View().copy();
    if (m_photoBox) {
        m_photoBox->SetPhoto(m_photo);
        // The box sits on the photo point of the card as the window shows it, below the
        // window bar like the field boxes, so that the photo fills its frame on the card.
        m_photoBox->setGeometry(cardpicture::PhotoRect(m_photo.size()).translated(0, NormalBarHeight()));
    }
}

cardpicture::FieldTexts CIDCardDlg::BoxTexts() const
{
    cardpicture::FieldTexts texts;
    for (int slot = 0; slot < cardpicture::kFieldCount; ++slot) {
        if (const auto *box = platform::DlgItemAs<CIdCardShower>(this, kFirstFieldId + slot))
            texts[slot] = box->toPlainText();
    }
    return texts;
}

QString CIDCardDlg::SuggestedExportPath() const
{
    QString name;
    if (const auto *box = platform::DlgItemAs<CIdCardShower>(this, kFirstFieldId))
        name = box->toPlainText().simplified();
    // A file name, whatever the box holds: no folder parts, not hidden.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.remove(QChar(0));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = tr("身份证");
    const QString file = name + QLatin1Char('-') + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                         + QStringLiteral(".jpg");
    return m_exportFolder.isEmpty() ? file : QDir(m_exportFolder).filePath(file);
}

void CIDCardDlg::Export()
{
    if (m_cardsShown == 0)
        return;
    const QString chosen = m_chooseExport ? m_chooseExport(SuggestedExportPath()) : QString();
    if (chosen.isEmpty())
        return;
    const QString path = platform::EnsureExtension(chosen, QStringLiteral("jpg"));
    const QImage picture = cardpicture::ComposeCardPicture(m_template, BoxTexts(), m_photo);
    QString error;
    // A picture that could not be written is told, so nobody looks for a missing file.
    if (!cardpicture::WriteCardPicture(picture, path, &error)) {
        if (m_notify)
            m_notify(tr("图片未能导出：%1\n%2").arg(path, error));
        return;
    }
    if (!m_notice) {
        // Over the card, above the band with the export button.
        m_notice = new CSavedNotice(this, [this] { return m_cardArea.adjusted(0, 0, 0, -kBottomBandHeight); });
    }
    m_notice->ShowSaved(path);
}

void CIDCardDlg::done(int result)
{
    if (m_reading) {
        m_reading->Stop();
        m_reading.reset();
    }
    CQDiaglog::done(result);
}

void CIDCardDlg::OnEscape()
{
    accept();
}

void CIDCardDlg::PaintFrame(QPainter &painter, const QRect &rect)
{
    // The card area, drawn in one piece: the gradient, then the card on it.
    if (m_cardArea.isValid()) {
        QImage buffer(m_cardArea.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter card(&buffer);
        FillVerticalGradient(card, QRect(QPoint(0, 0), m_cardArea.size()), DrawStyle {}, colours::kGradientLight,
            colours::kGradientDark);
        card.drawImage(QPoint(0, 1), m_template);
        card.end();
        painter.drawImage(m_cardArea.topLeft(), buffer);
    }
    CQDiaglog::PaintFrame(painter, rect);
}

void CIDCardDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintFrame(painter, WindowRect());
}
