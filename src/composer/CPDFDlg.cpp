/*
 * Builds the window from a table of controls and keeps the page order in the list's rows, each
 * holding its full path. Removing and reordering read the rows with Entries(), change that copy
 * and rebuild the list through SetEntries(), while adding only appends rows. Both ways end in
 * RequestThumbnails(), whose pictures come back as messages, like the writer's progress and
 * result, and OnMessage() hands them on. OnInitDialog() has to run before entries are added or a
 * document is generated, and done() stops both workers before the dialog ends.
 */
#include "composer/CPDFDlg.h"

#include "composer/CPDFListBox.h"
#include "composer/CPdfPreview.h"
#include "composer/ComposerList.h"
#include "composer/ComposerThumbnails.h"
#include "composer/PdfComposition.h"
#include "imagekit/ImageTypes.h"
#include "imagekit/Picture.h"
#include "pdf/WritePdf.h" // IsPdfPath
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "settings/CIniFile.h"
#include "settings/SettingsKeys.h"
#include "widgets/CSavedNotice.h"
#include "widgets/DialogControls.h"
#include "widgets/DrawStyle.h"
#include "widgets/Gradients.h"
#include "widgets/WidgetColours.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVariant>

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
    {CPDFDlg::kPageSizeLabelId, ControlKind::Label, QT_TRANSLATE_NOOP("Dialog", "页面大小"), 339, 219, 44, 8},
    {CPDFDlg::kPageSizeId, ControlKind::ComboBox, nullptr, 385, 216, 79, 14},
};

// How each control follows the window when it grows beyond its own size: the extra
// width goes half to the list and half to the preview, the extra height to both; the
// buttons beside them move with the preview's column, those below them with the bottom.
// Moves and growths in quarters of the extra width, and in whole extra heights.
struct Anchor
{
    int id;
    int moveX, moveY, growX, growY;
};
// The list's growth and the preview's move and growth fit together: with 100 pixels of extra width
// the list grows by 50, the preview moves by 50 and grows by 50, so the gap between them and the
// right margin stay as they were.
constexpr Anchor kAnchors[] = {
    {CPDFDlg::kListId, 0, 0, 2, 1},
    {CPDFDlg::kGenerateId, 1, 1, 0, 0},
    {CPDFDlg::kCloseId, 1, 1, 0, 0},
    {CPDFDlg::kAddFilesId, 2, 0, 0, 0},
    {CPDFDlg::kRemoveId, 2, 0, 0, 0},
    {CPDFDlg::kSortId, 2, 0, 0, 0},
    {CPDFDlg::kPreviewId, 2, 0, 2, 1},
    {CPDFDlg::kMoveUpId, 2, 0, 0, 0},
    {CPDFDlg::kMoveDownId, 2, 0, 0, 0},
    {CPDFDlg::kPageSizeLabelId, 2, 1, 0, 0},
    {CPDFDlg::kPageSizeId, 2, 1, 0, 0},
};

// The choices of the page size box, in the order of their numbers.
constexpr const char *kPageSizeNames[] = {
    QT_TRANSLATE_NOOP("CPDFDlg", "原始大小"),
    QT_TRANSLATE_NOOP("CPDFDlg", "A4"),
    QT_TRANSLATE_NOOP("CPDFDlg", "Letter"),
    QT_TRANSLATE_NOOP("CPDFDlg", "按分辨率"),
};
// The box's index is stored and read back as the number of a page size, so a size without a name,
// or a name without a size, must not compile.
static_assert(std::size(kPageSizeNames) == std::size(kPdfPageSizes));

// The item's text is only for show; the full path is read back from this role.
constexpr int kPathRole = Qt::UserRole;

QString PictureFilter()
{
    return CPDFDlg::tr("图片和 PDF 文档 (*.bmp *.tif *.tiff *.jpeg *.jpg *.png *.pdf);;图片 (*.bmp *.tif *.tiff *.jpeg "
                       "*.jpg *.png);;PDF 文档 (*.pdf)");
}

bool Listable(const QString &path)
{
    return imagekit::ImageTypeOfPath(path) != core::ImageType::None || IsPdfPath(path);
}

} // namespace

CPDFDlg::CPDFDlg(QWidget *parent, settings::CIniFile *settings) : CQDiaglog(parent), m_settings(settings)
{
    setWindowTitle(tr(kTitle));
    // Both choosers read the folder and the entries when they are called, so a folder set after
    // construction still counts.
    m_chooseFiles
        = [this] { return QFileDialog::getOpenFileNames(this, tr("添加文件"), m_initialFolder, PictureFilter()); };
    m_chooseOutput = [this] {
        return QFileDialog::getSaveFileName(
            this, tr("生成"), SuggestedOutput(), tr("PDF 文档 (*.pdf)"), nullptr, QFileDialog::DontConfirmOverwrite);
    };
}

// Defined here, where the classes held by unique_ptr are complete; the header only declares them.
CPDFDlg::~CPDFDlg() = default;

// The order matters: the table's controls are made first, then two of them are replaced, then the
// places are recorded for LayOutControls(), and the list is filled last, when the placeholder icon
// and the thumbnail worker exist.
void CPDFDlg::OnInitDialog()
{
    CQDiaglog::OnInitDialog();
    const platform::DialogUnits units = ProgramDialogUnits();
    resize(units.MapX(kWidth), units.MapY(kHeight));
    CreateDialogControls(this, kControls, units);

    // The page list takes the place of its table's list box.
    QWidget *listBox = platform::DlgItem(this, kListId);
    m_list = new CPDFListBox(this);
    m_list->setGeometry(listBox->geometry());
    // The new list takes over the id as well as the place, because LayOutControls() finds its
    // controls by id. The old box goes at once, so that one widget answers to it.
    platform::SetDlgItemId(m_list, kListId);
    delete listBox;
    m_list->setAccessibleName(tr("文件列表"));
    m_list->setIconSize(QSize(ComposerThumbnails::kSide, ComposerThumbnails::kSide));
    // Lets the view measure one row instead of all; it holds because each entry has two lines of
    // text and the same icon size.
    m_list->setUniformItemSizes(true);
    m_list->show();
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CPDFDlg::ShowSelected);
    connect(m_list, &CPDFListBox::RowsDropped, this, &CPDFDlg::MoveBefore);
    connect(m_list, &CPDFListBox::PathsDropped, this, &CPDFDlg::AddPaths);
    connect(m_list, &CPDFListBox::MoveRequested, this, [this](int step) { Move(step); });
    connect(m_list, &CPDFListBox::RemoveRequested, this, &CPDFDlg::Remove);

    // The preview takes the place of its frame in the table.
    QWidget *frame = platform::DlgItem(this, kPreviewId);
    m_preview = new CPdfPreview(this);
    m_preview->setGeometry(frame->geometry());
    platform::SetDlgItemId(m_preview, kPreviewId);
    delete frame;
    m_preview->show();

    for (const int id : {kGenerateId, kCloseId, kAddFilesId, kRemoveId, kSortId, kMoveUpId, kMoveDownId}) {
        auto *button = platform::DlgItemAs<QPushButton>(this, id);
        // The id is captured by value, as the loop's variable is gone by the time a button is
        // clicked.
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    }

    m_pageSize = platform::DlgItemAs<QComboBox>(this, kPageSizeId);
    m_pageSize->setAccessibleName(tr("页面大小"));
    for (const char *name : kPageSizeNames)
        m_pageSize->addItem(tr(name));
    const int stored = m_settings ? m_settings->ReadInt(settings::kPdfPageSize, 0) : 0;
    // The stored choice is set before the signal is connected, so opening the dialog does not
    // write the setting back.
    m_pageSize->setCurrentIndex(int(PdfPageSizeOfNumber(stored)));
    connect(m_pageSize, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when the box has no current choice; that is not stored.
        if (m_settings && index >= 0)
            m_settings->WriteInt(settings::kPdfPageSize, index);
    });
    if (auto *label = platform::DlgItemAs<QLabel>(this, kPageSizeLabelId))
        label->setBuddy(m_pageSize);

    m_placedSize = size();
    for (const Anchor &anchor : kAnchors) {
        if (QWidget *control = platform::DlgItem(this, anchor.id))
            m_placed[anchor.id] = control->geometry();
    }

    m_placeholder = style()->standardIcon(QStyle::SP_FileIcon);
    // Needed before SetEntries() below: without it RequestThumbnails() returns at once and the
    // first entries would keep the placeholder.
    m_thumbnails = std::make_unique<ComposerThumbnails>(Handle());
    // Over the foot of the list, clear of its scroll bar and of the buttons.
    m_notice = new CSavedNotice(this, [this] {
        // Worked out at each call rather than once, since the list changes size with the window
        // and its scroll bar comes and goes.
        QRect area = m_list->geometry();
        if (m_list->verticalScrollBar()->isVisible())
            area.setRight(area.right() - m_list->verticalScrollBar()->width());
        return area;
    });

    if (!m_initialFolder.isEmpty())
        SetEntries(composer::FolderPictures(m_initialFolder));
    setWindowTitle(tr(kTitle));

    CentreOnWorkArea();
}

void CPDFDlg::LayoutFrame()
{
    CQDiaglog::LayoutFrame();
    LayOutControls();
}

// Works from the places recorded in OnInitDialog(), not from where the controls are now, so
// repeated resizing adds up no rounding errors and shrinking brings them back exactly.
void CPDFDlg::LayOutControls()
{
    // A resize can come before OnInitDialog() has recorded the places, its own call to resize()
    // included.
    if (m_placed.empty())
        return;
    // Smaller than its own size the window only clips: the controls keep their places.
    const int dx = std::max(width() - m_placedSize.width(), 0);
    const int dy = std::max(height() - m_placedSize.height(), 0);
    for (const Anchor &anchor : kAnchors) {
        QWidget *control = platform::DlgItem(this, anchor.id);
        const auto placed = m_placed.find(anchor.id);
        if (!control || placed == m_placed.end())
            continue;
        QRect rect = placed->second;
        // Multiplied before dividing, to lose less: for 10 extra pixels a move of two quarters is
        // 10 * 2 / 4 = 5, where 10 / 4 * 2 would give 4. One quarter gives 2.
        rect.translate(dx * anchor.moveX / 4, dy * anchor.moveY);
        rect.setWidth(rect.width() + dx * anchor.growX / 4);
        rect.setHeight(rect.height() + dy * anchor.growY);
        control->setGeometry(rect);
    }
    // After the list has its new place, because the notice takes its area from it.
    if (m_notice)
        m_notice->Reposition();
}

// Reads the rows afresh at each call and returns a copy that the caller may change freely. Empty
// before the list is made.
QStringList CPDFDlg::Entries() const
{
    QStringList entries;
    if (m_list) {
        for (int i = 0; i < m_list->count(); ++i)
            entries << m_list->item(i)->data(kPathRole).toString();
    }
    return entries;
}

PdfPageSize CPDFDlg::PageSize() const
{
    // Before the controls exist the answer is the original size.
    return m_pageSize ? PdfPageSizeOfNumber(m_pageSize->currentIndex()) : PdfPageSize::Original;
}

QString CPDFDlg::SuggestedOutput() const
{
    const QStringList entries = Entries();
    // The document goes where its pages are: the folder the composer lists, or else
    // the first page's.
    QString folder = m_initialFolder;
    if (folder.isEmpty() && !entries.isEmpty())
        folder = QFileInfo(entries.first()).absolutePath();
    // No folder and no entries: the save dialog then opens without a suggestion.
    if (folder.isEmpty())
        return {};
    // For the folder /home/user/Trip this gives Trip.pdf inside it. The name is empty for a root
    // folder or a path ending in a slash; then the first entry's name serves, where scan.1.png
    // gives scan.1.
    QString name = QFileInfo(folder).fileName();
    if (name.isEmpty() && !entries.isEmpty())
        name = QFileInfo(entries.first()).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("document");
    // A name that is free, so that accepting the suggestion never replaces a document.
    return platform::UnusedPath(QDir(folder).filePath(name + QStringLiteral(".pdf")));
}

// The item belongs to no list yet; the caller must add it to one, which then owns it.
QListWidgetItem *CPDFDlg::MakeItem(const QString &path) const
{
    const QFileInfo info(path);
    // The folder on the second line tells files of the same name apart.
    auto *item
        = new QListWidgetItem(info.fileName() + QLatin1Char('\n') + QDir::toNativeSeparators(info.absolutePath()));
    item->setData(kPathRole, path);
    item->setToolTip(QDir::toNativeSeparators(path));
    // Icons are kept by path and not in the items, so a rebuilt list shows the pictures already
    // made without asking for them again.
    const auto icon = m_icons.constFind(path);
    item->setIcon(icon != m_icons.constEnd() ? *icon : m_placeholder);
    return item;
}

void CPDFDlg::SetEntries(const QStringList &entries, const QList<int> &selected)
{
    {
        // Blocks the list's own signals, so that clearing and selecting do not run ShowSelected()
        // and load a picture at each step. The view still follows its model. The preview therefore
        // keeps its picture after a rebuild.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        for (const QString &path : entries)
            m_list->addItem(MakeItem(path));
        for (const int row : selected) {
            // A row outside the list gives null and is passed over.
            if (QListWidgetItem *item = m_list->item(row))
                item->setSelected(true);
        }
        // NoUpdate keeps the selection made above; the plain call would reduce it to this one row.
        // For the rows 3, 1, 2 all three stay selected and row 3 is current.
        if (!selected.isEmpty() && m_list->item(selected.first()))
            m_list->setCurrentRow(selected.first(), QItemSelectionModel::NoUpdate);
    }
    RequestThumbnails();
}

// Asks for all listed paths that have no icon yet, each once, and not just for those added last.
void CPDFDlg::RequestThumbnails()
{
    if (!m_thumbnails)
        return; // the dialog has ended
    QStringList missing;
    for (const QString &path : Entries()) {
        if (!m_icons.contains(path) && !missing.contains(path))
            missing << path;
    }
    m_thumbnails->Request(missing);
}

void CPDFDlg::OnThumbnail(const platform::Message &message)
{
    // Messages can still arrive after done() has dropped the worker, or belong to a request that
    // is no longer the current one.
    if (!m_thumbnails || !m_thumbnails->IsCurrent(message.wparam))
        return;
    const QImage picture = message.data.value<QImage>();
    QIcon icon;
    if (!picture.isNull())
        icon = QIcon(QPixmap::fromImage(picture));
    else if (IsPdfPath(message.text))
        icon = QIcon::fromTheme(QStringLiteral("application-pdf"), m_placeholder);
    else
        icon = style()->standardIcon(QStyle::SP_MessageBoxWarning); // cannot be read as a picture
    // Kept even when the entry has left the list meanwhile, so adding it again shows the picture
    // at once. The icon for an unreadable file is kept too, which stops RequestThumbnails() from
    // asking for it again.
    m_icons.insert(message.text, icon);
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (item->data(kPathRole).toString() == message.text)
            item->setIcon(icon);
    }
}

// Walks the rows from the top, so the result is in ascending order, which selectedItems() does not
// promise. Remove() relies on this.
QList<int> CPDFDlg::SelectedRows() const
{
    QList<int> rows;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->isSelected())
            rows << i;
    }
    return rows;
}

void CPDFDlg::OnCommand(int id)
{
    switch (id) {
    case kGenerateId:
        Generate();
        break;
    case kCloseId:
        // Leads to done(), which stops the workers.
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
    // Marks where the new paths start, as fewer may be added than were given: with three entries
    // listed and two paths given, one of them listed already, mid(3) holds just the one new path.
    const qsizetype before = entries.size();
    for (const QString &path : paths)
        composer::AddListFile(entries, path);
    // New entries go to the end; what is selected, or that nothing is, stays.
    {
        const QSignalBlocker blocker(m_list);
        for (const QString &path : entries.mid(before))
            m_list->addItem(MakeItem(path));
    }
    RequestThumbnails();
}

void CPDFDlg::AddPaths(const QStringList &paths)
{
    QStringList pictures;
    for (const QString &path : paths) {
        // Tested before the name, so a folder called scans.png is opened for its pictures and not
        // listed as one.
        if (QFileInfo(path).isDir())
            pictures << composer::FolderPictures(path);
        else if (Listable(path))
            pictures << path;
    }
    AppendEntries(pictures);
}

void CPDFDlg::Remove()
{
    const QList<int> selected = SelectedRows();
    if (selected.isEmpty())
        return;
    QStringList entries = Entries();
    // From the last row to the first, so that the rows still to be removed keep their numbers: for
    // rows 1 and 3, taking out 1 first would turn 3 into 2.
    for (auto row = selected.crbegin(); row != selected.crend(); ++row)
        entries.removeAt(*row);
    // The entry that takes the first removed one's place is selected, or the new last;
    // the preview keeps what it shows.
    const QSignalBlocker blocker(m_list);
    // Of five entries with rows 3 and 4 removed, three remain and min(3, 2) selects row 2. With
    // rows 1 and 3 removed, row 1 is selected, which held row 2's entry before.
    SetEntries(
        entries, entries.isEmpty() ? QList<int> {} : QList<int> {std::min(selected.first(), int(entries.size()) - 1)});
    if (entries.isEmpty())
        m_list->setCurrentRow(-1);
}

void CPDFDlg::Move(int step)
{
    const QList<int> selected = SelectedRows();
    if (selected.isEmpty())
        return;
    QStringList entries = Entries();
    const QStringList before = entries;
    const QList<int> moved = composer::MoveRows(entries, selected, step);
    // An unchanged order leaves the list alone, with its selection and scroll position.
    if (entries == before)
        return;
    // Moving is not a new selection: the preview keeps the moved picture, and the
    // current entry stays the one it was.
    const QString current = m_list->currentItem() ? m_list->currentItem()->data(kPathRole).toString() : QString();
    const QSignalBlocker blocker(m_list);
    QList<int> selection = moved;
    // Rows have new numbers now, so the current entry is found again by its path. It is put first
    // because SetEntries() makes the first row current: rows 2 and 3 moved up become 1 and 2, and
    // if 3 was current the selection is passed as 2, 1.
    const int currentRow = int(entries.indexOf(current));
    if (selection.contains(currentRow)) {
        selection.removeOne(currentRow);
        selection.prepend(currentRow);
    }
    SetEntries(entries, selection);
}

// Here beforeRow counts rows as they stood before the move, as DropRow() gives them; the number of
// entries means the end. The first moved row becomes the current one.
void CPDFDlg::MoveBefore(const QList<int> &rows, int beforeRow)
{
    QStringList entries = Entries();
    const QList<int> moved = composer::MoveRowsBefore(entries, rows, beforeRow);
    if (moved.isEmpty())
        return;
    const QSignalBlocker blocker(m_list);
    SetEntries(entries, moved);
}

void CPDFDlg::Sort()
{
    // Flipped before it is used, so the first press sorts with true and the next with false. No
    // rows are handed to SetEntries(), so sorting clears the selection.
    m_descending = !m_descending;
    SetEntries(composer::SortedList(Entries(), m_descending));
}

void CPDFDlg::ShowSelected()
{
    QListWidgetItem *shown = m_list->currentItem();
    // The current entry can be unselected, for example after a Ctrl+click that takes it out of the
    // selection; then the first selected entry is shown.
    if (!shown || !shown->isSelected()) {
        const QList<QListWidgetItem *> selected = m_list->selectedItems();
        shown = selected.isEmpty() ? nullptr : selected.first();
    }
    const QString path = shown ? shown->data(kPathRole).toString() : QString();
    // Ends with this method, so the preview is given a deep copy of the pixels.
    imagekit::Picture picture;
    // Only files: a folder or a pipe named like a picture shows nothing.
    if (!path.isEmpty() && QFileInfo(path).isFile() && picture.Load(path))
        m_preview->SetPicture(picture.View().copy());
    else
        m_preview->SetPicture({});
}

void CPDFDlg::Generate()
{
    // One document at a time: a second start is ignored until the first has ended.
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
    // Made on first use and kept for later documents; its messages come to this window's handle.
    if (!m_composition)
        m_composition = std::make_unique<PdfComposition>(Handle());
    m_composition->Start(pages, output, PageSize());

    // The range 0 to 0 shows a busy bar until the first progress message brings the real maximum.
    m_progress = new QProgressDialog(tr("正在生成 PDF 文档……"), tr("取消"), 0, 0, this);
    m_progress->setWindowTitle(tr(kTitle));
    m_progress->setAccessibleName(tr("正在生成 PDF 文档"));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(400); // a short document is written before it would show
    // Without these two calls the window would reset and close itself on reaching the maximum; it
    // is to stay until the finish message arrives.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    connect(m_progress, &QProgressDialog::canceled, this, [this] {
        // This only asks the worker to stop. The progress window is removed when the finish
        // message comes.
        if (m_composition)
            m_composition->Cancel();
    });
}

intptr_t CPDFDlg::OnMessage(const platform::Message &message)
{
    switch (message.id) {
    case msg::kPdfWriteProgress:
        // Progress that was already on its way when the user cancelled is dropped.
        if (m_progress && !m_progress->wasCanceled()) {
            m_progress->setMaximum(int(message.lparam));
            // On a modal progress window setValue() handles waiting events, so m_progress may be
            // cleared during this call; it must not be used afterwards.
            m_progress->setValue(int(message.wparam));
        }
        return 0;
    case msg::kPdfWriteFinished:
        OnWriteFinished(message);
        return 0;
    case msg::kComposerThumbnail:
        OnThumbnail(message);
        return 0;
    default:
        return CQDiaglog::OnMessage(message);
    }
}

void CPDFDlg::OnWriteFinished(const platform::Message &message)
{
    if (m_progress) {
        // Deleted later and not at once, as this can run inside the window's own setValue().
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    // A report has three outcomes: written, cancelled and failed. A cancelled one is passed over
    // in silence, since the user asked for it.
    const PdfWriteReport report = PdfComposition::ReportOf(message);
    // A written document is announced with the way to it; one that could not be written
    // is told, so that nobody looks for a file that is not there.
    if (report.written)
        m_notice->ShowSaved(message.text);
    else if (!report.cancelled)
        QMessageBox::warning(
            this, tr(kTitle), tr("PDF 文档未能写入：%1\n请检查该文件夹是否可写、磁盘是否已满。").arg(message.text));
}

void CPDFDlg::done(int result)
{
    if (m_composition) {
        m_composition->Cancel();
        m_composition.reset(); // waits for the worker; it leaves no file
    }
    // From here on the null pointer marks the dialog as ended for OnThumbnail() and
    // RequestThumbnails().
    m_thumbnails.reset(); // waits for the picture being made
    if (m_progress) {
        delete m_progress;
        m_progress = nullptr;
    }
    // Last, when no worker is left that could send to this window.
    CQDiaglog::done(result);
}

void CPDFDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The background comes first, because the frame is drawn over it.
    FillVerticalGradient(painter, InnerArea(), DrawStyle {}, colours::kGradientLight, colours::kGradientDark);
    PaintFrame(painter, WindowRect());
}
