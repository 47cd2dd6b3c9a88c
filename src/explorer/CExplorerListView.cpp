#include "CExplorerListView.h"

#include "CExplorerListTarget.h"
#include "CExplorerTreeView.h"
#include "CFileOperation.h"
#include "FileListModel.h"
#include "platform/DialogTemplate.h"
#include "widgets/CPlainHeader.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>

namespace {

// One order for every list of the process; a new list window starts it afresh.
explorer::SortState g_sortState;

constexpr int kColumnWidths[FileListModel::kColumnCount] = {320, 80, 100};
// How long the folder must stay unchanged before it is listed again.
constexpr int kChangeSettlingMs = 250;
// A file written this recently may still be growing (a copy under way): the folder is
// listed again a little later, until every file has been left alone this long.
constexpr int64_t kStillWritingMs = 2000;
constexpr int kStillWritingRelistMs = 1000;

bool HasFileStillBeingWritten(const explorer::FolderListing &listing)
{
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    return std::any_of(listing.files.begin(), listing.files.end(),
                       [now](const explorer::FileEntry &file) { return now - file.modifiedMs < kStillWritingMs; });
}

// Space between the size and the date columns' texts and their edges, in the rows and
// the header alike, so that a size ending at its column's right edge and a date starting
// at the next one's left edge read apart.
constexpr int kCellPadding = 6;

class PaddedCells : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == FileListModel::kNameColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The cell's background (and selection) over its whole width, its text inset.
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, view);
        QStyleOptionViewItem text = cell;
        text.rect.adjust(kCellPadding, 0, -kCellPadding, 0);
        style->drawControl(QStyle::CE_ItemViewItem, &text, painter, view);
    }
};

} // namespace

CExplorerListView::CExplorerListView(QWidget *parent)
    : QTreeView(parent), m_model(new FileListModel(this)), m_target(nullptr), m_scanner(Handle()),
      m_watcher(new QFileSystemWatcher(this))
{
    m_changeSettling.setSingleShot(true);
    connect(&m_changeSettling, &QTimer::timeout, this, &CExplorerListView::Relist);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &path) {
        if (path == m_folder)
            m_changeSettling.start(kChangeSettlingMs);
    });
    platform::SetDlgItemId(this, kControlId);
    setAccessibleName(tr("文件列表"));
    auto *plainHeader = new CPlainHeader(Qt::Horizontal, this);
    plainHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter); // a tree view's own header's
    plainHeader->SetTextPadding(kCellPadding);
    setHeader(plainHeader);
    setItemDelegate(new PaddedCells(this));
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(32, 32));
    setSortingEnabled(false);
    // The widths the list was designed with, widened where this desktop's font needs
    // more room for a whole date or size.
    const int padding = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 8 + 2 * kCellPadding;
    const int needed[FileListModel::kColumnCount] = {
        0, fontMetrics().horizontalAdvance(QStringLiteral("9999999KB")) + padding,
        fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00")) + padding};
    for (int column = 0; column < FileListModel::kColumnCount; ++column)
        header()->resizeSection(column, std::max(kColumnWidths[column], needed[column]));
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    connect(header(), &QHeaderView::sectionClicked, this, &CExplorerListView::OnHeaderClicked);

    g_sortState = explorer::SortState{};
    UpdateSortIndicator();

    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    m_target = new CExplorerListTarget(this);
}

CExplorerListView::~CExplorerListView() = default;

explorer::SortState CExplorerListView::CurrentSortState()
{
    return g_sortState;
}

void CExplorerListView::LinkTree(CExplorerTreeView *tree)
{
    m_tree = tree;
}

void CExplorerListView::FillFromFolder(const QString &folder)
{
    m_model->Clear();
    m_folder = folder;
    m_relisting = false;
    m_changeSettling.stop();
    // The tree's root holds the picture and recording folders; its own files are not listed.
    if (folder.isEmpty() || (m_tree && folder == m_tree->RootPath())) {
        WatchFolder({});
        m_scanner.Cancel();
        m_filling = false;
        emit Filled();
        return;
    }
    WatchFolder(folder);
    m_filling = true;
    m_scanner.StartScan(folder);
}

void CExplorerListView::WatchFolder(const QString &folder)
{
    const QStringList watched = m_watcher->directories();
    if (watched.size() == 1 && watched.front() == folder)
        return;
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    if (!folder.isEmpty())
        m_watcher->addPath(folder); // a folder that cannot be watched is listed all the same
}

void CExplorerListView::Relist()
{
    if (m_folder.isEmpty() || m_filling)
        return;
    m_relisting = true;
    m_filling = true;
    m_scanner.StartScan(m_folder);
}

void CExplorerListView::OnListed(const platform::Message &message)
{
    if (!m_scanner.IsCurrent(uint64_t(message.wparam)))
        return;
    m_filling = false;
    explorer::FolderListing listing = explorer::FolderScanner::ListingOf(message);
    if (HasFileStillBeingWritten(listing) && !m_watcher->directories().isEmpty())
        m_changeSettling.start(kStillWritingRelistMs);
    if (!m_relisting) {
        m_model->SetListing(std::move(listing), g_sortState);
        emit Filled();
        return;
    }
    // Listed again after a change: the files the user had chosen stay chosen.
    m_relisting = false;
    QSet<QString> selected;
    for (const QModelIndex &row : selectionModel()->selectedRows())
        selected.insert(m_model->PathAt(row.row()));
    const QString current = currentIndex().isValid() ? m_model->PathAt(currentIndex().row()) : QString();
    const int scrolled = verticalScrollBar()->value();
    m_model->SetListing(std::move(listing), g_sortState);
    QItemSelection keep;
    for (int row = 0; row < m_model->RowCount(); ++row) {
        const QString path = m_model->PathAt(row);
        if (path == current)
            selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
        if (selected.contains(path))
            keep.select(m_model->index(row, 0), m_model->index(row, FileListModel::kColumnCount - 1));
    }
    selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
    verticalScrollBar()->setValue(scrolled);
    emit Filled();
}

intptr_t CExplorerListView::OnMessage(const platform::Message &message)
{
    if (message.id == msg::kFolderListed) {
        OnListed(message);
    } else if (message.id == msg::kRefreshFolder) {
        // Refill from the tree's current folder (or the folder shown when unlinked).
        FillFromFolder(m_tree ? m_tree->CurrentPath() : m_folder);
    }
    return 0;
}

void CExplorerListView::OnHeaderClicked(int section)
{
    if (section == FileListModel::kSizeColumn)
        g_sortState = explorer::ClickSizeHeader(g_sortState);
    else if (section == FileListModel::kDateColumn)
        g_sortState = explorer::ClickDateHeader(g_sortState);
    else
        return;
    m_model->Sort(g_sortState);
    UpdateSortIndicator();
}

void CExplorerListView::UpdateSortIndicator()
{
    if (g_sortState.dateOrder != 0) {
        header()->setSortIndicatorShown(true);
        header()->setSortIndicator(FileListModel::kDateColumn,
                                   g_sortState.dateOrder == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    } else if (g_sortState.sizeOrder != 0) {
        header()->setSortIndicatorShown(true);
        header()->setSortIndicator(FileListModel::kSizeColumn,
                                   g_sortState.sizeOrder == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
    } else {
        header()->setSortIndicatorShown(false);
    }
}

void CExplorerListView::ShowFileOf(const QModelIndex &index)
{
    const QString path = m_model->PathAt(index.row());
    if (!path.isEmpty())
        m_mainWindow.Post(msg::kCommand, msg::kCommandShowPicture, 0, path);
}

void CExplorerListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex hit = indexAt(event->position().toPoint());
    QTreeView::mousePressEvent(event);
    // A click on a row shows its file, even the file already shown.
    if (hit.isValid() && event->button() == Qt::LeftButton)
        ShowFileOf(hit);
}

void CExplorerListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    // Moving through the list with the keyboard shows each file as a click would (the
    // list taking the focus, or a refill, moves nothing the user sees).
    if (m_keyMoving && current.isValid() && current.row() != previous.row())
        ShowFileOf(current);
}

void CExplorerListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex hit = indexAt(event->position().toPoint());
    QTreeView::mouseDoubleClickEvent(event);
    if (hit.isValid() && event->button() == Qt::LeftButton)
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_model->PathAt(hit.row())));
}

void CExplorerListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        DeleteSelected(event->modifiers() & Qt::ShiftModifier);
        event->accept();
        return;
    }
    // The list offers no clipboard: Qt's own copy would put the current row's name over
    // whatever the user had on the clipboard.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Paste)) {
        event->accept();
        return;
    }
    m_keyMoving = true;
    QTreeView::keyPressEvent(event);
    m_keyMoving = false;
}

void CExplorerListView::DeleteSelected(bool permanently)
{
    QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    CFileOperation operation;
    operation.kind = CFileOperation::kDelete;
    operation.owner = this;
    operation.flags = permanently ? 0 : CFileOperation::kAllowUndo;
    for (const QModelIndex &row : rows)
        operation.sources.push_back(m_model->PathAt(row.row()));
    operation.configured = true;
    // The work lets the user interface run; the window may be gone when it is over.
    const QPointer<QObject> alive(this);
    operation.Run();
    if (!alive)
        return;
    // Even when some files resisted or the user stopped half-way, the tree and the list
    // show what is left; only a question answered with no changes nothing.
    if (operation.WorkDone()) {
        if (m_tree)
            platform::SendMessage(m_tree, msg::kRefreshFolder);
        platform::SendMessage(this, msg::kRefreshFolder);
    }
}
