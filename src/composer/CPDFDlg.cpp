#include "composer/CPDFDlg.h"

#include "composer/CPdfPreview.h"
#include "composer/ComposerList.h"
#include "composer/PdfComposition.h"
#include "imagekit/ImageTypes.h"
#include "imagekit/Picture.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "widgets/DialogControls.h"
#include "widgets/DrawStyle.h"
#include "widgets/Gradients.h"
#include "widgets/WidgetColours.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QUrl>

namespace {

using platform::ControlKind;

// In dialog units.
constexpr int kWidth = 471;
constexpr int kHeight = 241;
constexpr platform::ControlTemplate kControls[] = {
    {CPDFDlg::kListId, ControlKind::ListBox, nullptr, 7, 27, 325, 180},
    {CPDFDlg::kGenerateId, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "生成"), 109, 216, 50, 14},
    {CPDFDlg::kCloseId, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "关闭"), 227, 217, 50, 14},
    {CPDFDlg::kAddFilesId, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "添加文件"), 340, 28, 50, 14},
    {CPDFDlg::kRemoveId, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "移除文件"), 341, 51, 50, 14},
    {CPDFDlg::kSortId, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "排序"), 341, 77, 50, 14},
    {CPDFDlg::kPreviewId, ControlKind::Custom, nullptr, 339, 106, 125, 98},
    {CPDFDlg::kMoveUpId, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "上移"), 405, 28, 50, 14},
    {CPDFDlg::kMoveDownId, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "下移"), 405, 51, 50, 14},
};

const QString kPictureFilter
    = QStringLiteral("Image File(bmp,Tif(Tiff),png,jpg(jpeg)) (*.bmp *.tif *.tiff *.jpeg *.jpg *.png)");

} // namespace

CPDFDlg::CPDFDlg(QWidget *parent) : CQDiaglog(parent)
{
    setWindowTitle(tr(kTitle));
    m_chooseFiles = [this] { return QFileDialog::getOpenFileNames(this, tr("添加文件"), QString(), kPictureFilter); };
    m_chooseOutput = [this] {
        return QFileDialog::getSaveFileName(this, tr("生成"), QString(), QStringLiteral("PDF Files(*.pdf)"), nullptr,
            QFileDialog::DontConfirmOverwrite);
    };
}

CPDFDlg::~CPDFDlg() = default;

void CPDFDlg::OnInitDialog()
{
    CQDiaglog::OnInitDialog();
    const platform::DialogUnits units = ProgramDialogUnits();
    resize(units.MapX(kWidth), units.MapY(kHeight));
    CreateDialogControls(this, kControls, units);

    m_list = platform::DlgItemAs<QListWidget>(this, kListId);
    m_list->setAccessibleName(tr("文件列表"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAcceptDrops(true);
    m_list->viewport()->setAcceptDrops(true);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CPDFDlg::ShowSelected);

    // The preview takes the place of its frame in the table.
    QWidget *frame = platform::DlgItem(this, kPreviewId);
    m_preview = new CPdfPreview(this);
    m_preview->setGeometry(frame->geometry());
    platform::SetDlgItemId(m_preview, kPreviewId);
    delete frame;
    m_preview->show();

    for (const int id : {kGenerateId, kCloseId, kAddFilesId, kRemoveId, kSortId, kMoveUpId, kMoveDownId}) {
        auto *button = platform::DlgItemAs<QPushButton>(this, id);
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    }

    if (!m_initialFolder.isEmpty())
        SetEntries(composer::FolderPictures(m_initialFolder));
    setWindowTitle(tr(kTitle));

    CentreOnWorkArea();
}

QStringList CPDFDlg::Entries() const
{
    QStringList entries;
    if (m_list) {
        for (int i = 0; i < m_list->count(); ++i)
            entries << m_list->item(i)->text();
    }
    return entries;
}

void CPDFDlg::SetEntries(const QStringList &entries)
{
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    m_list->addItems(entries);
}

void CPDFDlg::OnCommand(int id)
{
    switch (id) {
    case kGenerateId:
        Generate();
        break;
    case kCloseId:
        reject();
        break;
    case kAddFilesId:
        AddFiles();
        break;
    case kRemoveId:
        Remove();
        break;
    case kSortId:
        Sort();
        break;
    case kMoveUpId:
        Move(-1);
        break;
    case kMoveDownId:
        Move(1);
        break;
    default:
        break;
    }
}

void CPDFDlg::AddFiles()
{
    AppendEntries(m_chooseFiles ? m_chooseFiles() : QStringList());
}

void CPDFDlg::AppendEntries(const QStringList &paths)
{
    QStringList entries = Entries();
    const qsizetype before = entries.size();
    for (const QString &path : paths)
        composer::AddListFile(entries, path);
    // New entries go to the end; what is selected, or that nothing is, stays.
    const QSignalBlocker blocker(m_list);
    m_list->addItems(entries.mid(before));
}

void CPDFDlg::AddPaths(const QStringList &paths)
{
    QStringList pictures;
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir())
            pictures << composer::FolderPictures(path);
        else if (imagekit::ImageTypeOfPath(path) != core::ImageType::None)
            pictures << path;
    }
    AppendEntries(pictures);
}

void CPDFDlg::Remove()
{
    const int selected = m_list->currentRow();
    if (selected < 0 || !m_list->item(selected)->isSelected())
        return;
    const QSignalBlocker blocker(m_list); // the preview keeps what it shows
    delete m_list->takeItem(selected);
    if (m_list->count() == 0) {
        m_list->setCurrentRow(-1);
        return;
    }
    m_list->setCurrentRow(std::min(selected, m_list->count() - 1));
}

void CPDFDlg::Move(int step)
{
    const int selected = m_list->currentRow();
    const int other = selected + step;
    if (selected < 0 || !m_list->item(selected)->isSelected() || other < 0 || other >= m_list->count())
        return;
    // Moving is not a new selection: the preview keeps the moved picture.
    const QSignalBlocker blocker(m_list);
    const QString text = m_list->item(selected)->text();
    m_list->item(selected)->setText(m_list->item(other)->text());
    m_list->item(other)->setText(text);
    m_list->setCurrentRow(other);
}

void CPDFDlg::Sort()
{
    m_descending = !m_descending;
    SetEntries(composer::SortedList(Entries(), m_descending));
}

void CPDFDlg::ShowSelected()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty() || selected.first()->text().isEmpty()) {
        m_preview->SetPicture({});
        return;
    }
    imagekit::Picture picture;
    const QString path = selected.first()->text();
    // Only files: a folder or a pipe named like a picture shows nothing.
    if (QFileInfo(path).isFile() && picture.Load(path))
        m_preview->SetPicture(picture.View().copy());
    else
        m_preview->SetPicture({});
}

void CPDFDlg::Generate()
{
    if (m_composition && m_composition->IsRunning())
        return;
    const QString chosen = m_chooseOutput ? m_chooseOutput() : QString();
    if (chosen.isEmpty())
        return;
    const QString output = platform::EnsureExtension(chosen, QStringLiteral("pdf"));
    const QStringList pages = Entries();
    if (pages.isEmpty()) {
        accept();
        return;
    }
    if (!m_composition)
        m_composition = std::make_unique<PdfComposition>(Handle());
    m_composition->Start(pages, output);

    m_progress = new QProgressDialog(tr("正在生成 PDF 文档……"), tr("取消"), 0, 0, this);
    m_progress->setWindowTitle(tr(kTitle));
    m_progress->setAccessibleName(tr("正在生成 PDF 文档"));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(400); // a short document is written before it would show
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    connect(m_progress, &QProgressDialog::canceled, this, [this] {
        if (m_composition)
            m_composition->Cancel();
    });
}

intptr_t CPDFDlg::OnMessage(const platform::Message &message)
{
    switch (message.id) {
    case msg::kPdfWriteProgress:
        if (m_progress && !m_progress->wasCanceled()) {
            m_progress->setMaximum(int(message.lparam));
            m_progress->setValue(int(message.wparam));
        }
        return 0;
    case msg::kPdfWriteFinished:
        OnWriteFinished(message);
        return 0;
    default:
        return CQDiaglog::OnMessage(message);
    }
}

void CPDFDlg::OnWriteFinished(const platform::Message &message)
{
    if (m_progress) {
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    const PdfWriteReport report = PdfComposition::ReportOf(message);
    // A written document is not announced; a document that could not be written is, so
    // that nobody looks for a file that is not there.
    if (!report.written && !report.cancelled)
        QMessageBox::warning(
            this, tr(kTitle), tr("PDF 文档未能写入：%1\n请检查该文件夹是否可写、磁盘是否已满。").arg(message.text));
}

void CPDFDlg::done(int result)
{
    if (m_composition) {
        m_composition->Cancel();
        m_composition.reset(); // waits for the worker; it leaves no file
    }
    if (m_progress) {
        delete m_progress;
        m_progress = nullptr;
    }
    CQDiaglog::done(result);
}

void CPDFDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FillVerticalGradient(painter, InnerArea(), DrawStyle {}, colours::kGradientLight, colours::kGradientDark);
    PaintFrame(painter, WindowRect());
}

bool CPDFDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (m_list && watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDropEvent *>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            }
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            QStringList paths;
            for (const QUrl &url : drop->mimeData()->urls()) {
                if (url.isLocalFile())
                    paths << url.toLocalFile();
            }
            AddPaths(paths);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return true;
        }
        default:
            break;
        }
    }
    return CQDiaglog::eventFilter(watched, event);
}
