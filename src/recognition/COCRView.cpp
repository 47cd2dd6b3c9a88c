#include "recognition/COCRView.h"

#include "camera/CameraEngine.h"
#include "camera/EngineWindow.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "recognition/CToolOCR.h"
#include "widgets/CSavedNotice.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace {

constexpr intptr_t kRecognitionFinished = 5;

QString Utf8Field(const char *field, size_t size)
{
    return QString::fromUtf8(field, qsizetype(strnlen(field, size)));
}

} // namespace

COCRView::COCRView(const CameraEngine &engine, const QString &workFolder, QWidget *parent)
    : CTabCellView(parent), m_engine(engine), m_workFolder(workFolder),
      m_engineWindow(new EngineWindow(Handle(), this))
{
    SetCaption(tr("文字识别"));
    setAccessibleName(tr("文字识别"));
    SetScrollRange(Qt::Vertical, 0, 0);
    SetScrollRange(Qt::Horizontal, 0, 0);

    m_toolBar = new CToolOCR(this);
    platform::SetDlgItemId(m_toolBar, kToolBarId);
    m_toolBar->AddExportCells();

    m_result = new QTextBrowser(this);
    platform::SetDlgItemId(m_result, kResultId);
    m_result->setAccessibleName(tr("识别结果"));
    m_result->setFrameShape(QFrame::NoFrame);
    // Links never navigate inside the program: the desktop's browser opens them.
    m_result->setOpenLinks(false);
    m_result->setOpenExternalLinks(false);
    connect(m_result, &QTextBrowser::anchorClicked, this, &COCRView::OnLinkClicked);
    m_notice = new CSavedNotice(this, m_result);
    LayoutChildren();

    m_engineHandle = m_engine.CreateOcrEngine(m_engineWindow->Window());

    m_chooseTarget = [this](const OcrExportKind &kind) {
        return QFileDialog::getSaveFileName(this, OcrExportText(kind.dialogText), SuggestedTarget(kind),
                                            OcrExportText(kind.filter), nullptr, QFileDialog::DontConfirmOverwrite);
    };
}

COCRView::~COCRView()
{
    // The engine stops its thread before this returns, so nothing is posted to the
    // engine window once it goes.
    if (m_engineHandle != 0)
        m_engine.DestoryOcrEngine(m_engineHandle);
}

QList<COCRView::Entry> COCRView::Entries() const
{
    QList<Entry> entries;
    if (m_engineHandle == 0)
        return entries;
    const int count = m_engine.GetOcrListLen(m_engineHandle);
    for (int i = 0; i < count; ++i) {
        const TvOcrItem *item = m_engine.GetOcrListAt(m_engineHandle, i);
        if (!item)
            continue;
        // The engine sets the byte once its files are in place; reading it with acquire
        // order makes those files visible here.
        const bool finished = __atomic_load_n(&item->finished, __ATOMIC_ACQUIRE) != 0;
        entries.push_back({Utf8Field(item->source, sizeof item->source),
                           Utf8Field(item->result_base, sizeof item->result_base), finished});
    }
    return entries;
}

void COCRView::RecognizeFile(const QString &path)
{
    if (m_engineHandle == 0)
        return;
    m_currentPicture = path;
    m_recognising = false;
    const QList<Entry> entries = Entries();
    QStringList basesOfOthers;
    for (const Entry &entry : entries) {
        // Paths are compared exactly: a name in another letter case is another file.
        if (entry.source == path && entry.finished) {
            ShowResult(entry.resultBase);
            return;
        }
        if (entry.source != path)
            basesOfOthers.push_back(entry.resultBase);
    }
    // Not recognised yet (a recognition still under way does not count: the picture may
    // have changed since it was queued).
    const QString base = OcrResultBasePath(m_workFolder, path, basesOfOthers);
    m_engine.AddOCRList(m_engineHandle, path.toUtf8().constData(), base.toUtf8().constData());
    ShowRecognising(path);
}

void COCRView::ShowRecognising(const QString &path)
{
    m_recognising = true;
    const QString text = tr("正在识别“%1”中的文字……").arg(QFileInfo(path).fileName());
    m_result->setHtml(QStringLiteral("<p style=\"color:#555555\">%1</p>").arg(text.toHtmlEscaped()));
    m_result->setAccessibleDescription(text);
}

QString COCRView::SuggestedTarget(const OcrExportKind &kind) const
{
    if (m_currentPicture.isEmpty())
        return {};
    const QFileInfo picture(m_currentPicture);
    // A name that is free, so that accepting the suggestion never replaces a file.
    return platform::UnusedPath(
        picture.dir().filePath(picture.completeBaseName() + QLatin1Char('.') + ToQString(kind.extension)));
}

void COCRView::SetLanguage(const QString &languageKey)
{
    if (m_engineHandle != 0)
        m_engine.SetCurrentLOCRanguage(m_engineHandle, languageKey.toUtf8().constData());
}

void COCRView::OnRecognitionDone(intptr_t code, const QString &path)
{
    if (code != kRecognitionFinished)
        return;
    // A result for a picture no longer selected is kept by the engine and shown when
    // that picture is selected again.
    if (path != m_currentPicture)
        return;
    for (const Entry &entry : Entries())
        if (entry.source == path) {
            m_recognising = false;
            ShowResult(entry.resultBase);
            return;
        }
}

void COCRView::ShowResult(const QString &resultBase)
{
    const QUrl page = QUrl::fromLocalFile(resultBase + QStringLiteral(".html"));
    // The same page may have been written again (the picture recognised anew).
    if (m_result->source() == page)
        m_result->reload();
    else
        m_result->setSource(page);
    m_result->setAccessibleDescription(QString());
}

void COCRView::OnLinkClicked(const QUrl &url)
{
    // "app:" links are commands for the program; none of them means anything in this
    // page, so they are only kept from reaching the browser.
    if (url.scheme().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0)
        return;
    QDesktopServices::openUrl(url);
}

OcrExportOutcome COCRView::ExportResult(int kindId)
{
    const OcrExportKind *kind = OcrExportKindOf(kindId);
    if (!kind)
        return OcrExportOutcome::Cancelled;
    // Nothing to export is said before a file is asked for.
    // The picture's finished result, looked up afresh: it may have finished before its
    // message arrived.
    QString resultBase;
    bool finished = false, queued = false;
    if (!m_currentPicture.isEmpty()) {
        for (const Entry &entry : Entries()) {
            if (entry.source != m_currentPicture)
                continue;
            queued = true;
            if (entry.finished) {
                resultBase = entry.resultBase;
                finished = true;
                break;
            }
        }
    }
    if (!finished) {
        TellExportFailure(*kind, OcrExportOutcome::NoResult, QString(), queued);
        return OcrExportOutcome::NoResult;
    }
    QString target = m_chooseTarget ? m_chooseTarget(*kind) : QString();
    if (target.isEmpty())
        return OcrExportOutcome::Cancelled;
    target = platform::EnsureExtension(target, ToQString(kind->extension));

    const OcrExportOutcome outcome = CopyOcrResult(resultBase + QLatin1Char('.') + ToQString(kind->extension), target);
    if (outcome == OcrExportOutcome::Written)
        m_notice->ShowSaved(target);
    else
        TellExportFailure(*kind, outcome, target);
    return outcome;
}

void COCRView::TellExportFailure(const OcrExportKind &kind, OcrExportOutcome outcome, const QString &target,
                                 bool recognising)
{
    // The user asked for a file: one that is not there is said so, rather than left to
    // be looked for. The box does not hold up the program.
    const QString text = outcome != OcrExportOutcome::NoResult
                             ? tr("文件未能写入：%1\n请检查该文件夹是否可写、磁盘是否已满。").arg(target)
                         : recognising ? tr("所选图片的文字还在识别中，请在识别完成后再导出。")
                                         : tr("所选图片还没有识别结果，未导出文件。");
    auto *box = new QMessageBox(QMessageBox::Warning, OcrExportText(kind.dialogText), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAccessibleName(OcrExportText(kind.dialogText));
    box->open();
}

intptr_t COCRView::OnMessage(const platform::Message &message)
{
    switch (message.id) {
    case msg::kOcrFinished:
        OnRecognitionDone(message.wparam, message.text);
        break;
    case msg::kCommand:
        if (message.wparam == msg::kCommandToolCell)
            ExportResult(int(message.lparam));
        break;
    default:
        break;
    }
    return 0;
}

void COCRView::resizeEvent(QResizeEvent *event)
{
    CTabCellView::resizeEvent(event);
    LayoutChildren();
    update();
}

void COCRView::LayoutChildren()
{
    const QRect area = ClientRect();
    m_toolBar->setGeometry(area.left(), area.top(), CToolOCR::kBarWidth, area.height());
    m_result->setGeometry(area.left() + CToolOCR::kBarWidth, area.top(), std::max(area.width() - CToolOCR::kBarWidth, 0),
                          area.height());
}
