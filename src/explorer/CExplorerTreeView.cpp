/*
 * Shows the folders below one root as a tree that is read from the disk a level at a time.
 * SetRootPath leads through Rebuild and Populate to the expanded root; each expansion reaches
 * OnExpanded, which lists the children of the items just shown. A new current item passes through
 * OnCurrentChanged to the file list and the main window, while changes on the disk collect in
 * m_changedFolders until a timer hands them to RefreshItem. Each item carries its path and a
 * listed mark, and the path is its lasting identity: file operations let events run, so items are
 * looked up again by path afterwards.
 */
#include "CExplorerTreeView.h"

#include "CExplorerListView.h"
#include "CExplorerTreeTarget.h"
#include "CFileOperation.h"
#include "FileListMime.h"
#include "FileTypeIcons.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"

#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>

#include <utility>

namespace {

// The item's full path, set once in AddFolderItem. Lookups compare it as a plain string.
constexpr int kPathRole = Qt::UserRole;
// False until the item's subfolders have been read. It tells a folder without subfolders from one
// not looked at yet, as both have no children.
constexpr int kListedRole = Qt::UserRole + 1;
// How long the folders must stay unchanged before the tree follows them.
constexpr int kChangeSettlingMs = 250;

// Brings a path to the form the items carry, so that plain comparison works: "/a/b/" and "/a/./b"
// both become "/a/b". Empty stays empty and means no folder.
QString CleanPath(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

// The root directory "/" has no file name, so its whole path is shown instead of an empty label.
QString DisplayName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

// The visible subfolders of a folder, by name without regard to case.
QStringList SubfolderNames(const QString &path)
{
    QDir dir(path);
    // Hidden folders stay out because QDir::Hidden is not asked for. Qt's own sorting is off, as
    // the order is made below.
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names that differ only in case, such as "Docs" and "docs", are ordered by the exact
        // comparison, so the order is the same at each reading.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// The same order as in SubfolderNames, but used on the full paths of siblings: their common parent
// part compares equal, so the names decide. The two must agree, or RefreshItem would misplace
// folders or add known ones twice.
bool ListedBefore(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

} // namespace

CExplorerTreeView::CExplorerTreeView(QWidget *parent)
    : QTreeWidget(parent), m_target(nullptr), m_watcher(new QFileSystemWatcher(this))
{
    m_changeSettling.setSingleShot(true);
    m_changeSettling.setInterval(kChangeSettlingMs);
    connect(&m_changeSettling, &QTimer::timeout, this, &CExplorerTreeView::RefreshChangedFolders);
    // Each report restarts the single-shot timer, so a burst leads to one refresh after the last
    // change. The set keeps a folder reported many times from being refreshed more than once.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &path) {
        m_changedFolders.insert(path);
        m_changeSettling.start();
    });
    platform::SetDlgItemId(this, kControlId);
    setAccessibleName(tr("文件夹"));
    setHeaderHidden(true);
    setColumnCount(1);
    setHeaderLabel(QString()); // no caption: screen readers would read Qt's "1"
    // The save folder is always open: no expand button at the top level.
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    // The target installs itself as an event filter on the viewport and so handles the drag events
    // there before the view does. It is a child object of the tree and is deleted with it.
    m_target = new CExplorerTreeTarget(this);
    connect(this, &QTreeWidget::itemExpanded, this, &CExplorerTreeView::OnExpanded);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { OnCurrentChanged(current); });
}

CExplorerTreeView::~CExplorerTreeView()
{
    // Nothing is told of the items going away.
    blockSignals(true);
    clear();
}

void CExplorerTreeView::LinkFileList(CExplorerListView *list)
{
    // The link goes both ways. Without a list the tree still works, as each use of m_list checks
    // for null.
    m_list = list;
    if (list)
        list->LinkTree(this);
}

void CExplorerTreeView::SetRootPath(const QString &path)
{
    m_rootPath = CleanPath(path);
    Rebuild();
}

// m_currentPath survives the rebuild although the items do not, so Renavigate can select the same
// folder again afterwards.
void CExplorerTreeView::Rebuild()
{
    {
        // The list keeps showing its folder until a folder is selected again.
        const QSignalBlocker quiet(this);
        clear();
    }
    // Qt prints a warning when it is asked to remove an empty list of paths. The folders that are
    // shown again are watched anew by MarkListed.
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    // Changes noted for the old items no longer matter, since everything is read anew. A timer
    // still running finds the set empty.
    m_changedFolders.clear();
    Populate();
}

// A null item gives an empty path, which the callers rely on for the parent of the root item.
QString CExplorerTreeView::PathOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kPathRole).toString() : QString();
}

// A negative position appends the item; at the top level the position is not used. The tree owns
// the item once it is inserted. It starts unlisted, so the caller has to list and mark it, or
// leave that to OnExpanded.
QTreeWidgetItem *CExplorerTreeView::AddFolderItem(QTreeWidgetItem *parent, const QString &path, int position)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, DisplayName(path));
    item->setIcon(0, explorer::FolderIcon());
    item->setData(0, kPathRole, path);
    item->setData(0, kListedRole, false);
    item->setData(0, Qt::AccessibleTextRole, DisplayName(path));
    if (parent)
        parent->insertChild(position < 0 ? parent->childCount() : position, item);
    else
        addTopLevelItem(item);
    return item;
}

void CExplorerTreeView::Populate()
{
    if (m_rootPath.isEmpty())
        return;
    QTreeWidgetItem *root = AddFolderItem(nullptr, m_rootPath, -1);
    // The root is marked and filled by hand because no parent's expansion does it. With "/r" as
    // root, this adds "/r/a", and the expansion below then lists what is inside "/r/a".
    MarkListed(root);
    ListSubfolders(root);
    // Expanding lists the next level, so every shown folder has its expand button right.
    root->setExpanded(true);
}

// Appends without looking for existing children, so it may run only once for an item and while
// that has none. RefreshItem is the one that merges.
void CExplorerTreeView::ListSubfolders(QTreeWidgetItem *item)
{
    const QString path = PathOf(item);
    // A root of "/" already ends in the separator: "/" and "tmp" must give "/tmp", since "//tmp"
    // would match no cleaned path.
    for (const QString &name : SubfolderNames(path))
        AddFolderItem(item, path == QStringLiteral("/") ? path + name : path + QLatin1Char('/') + name, -1);
}

void CExplorerTreeView::MarkListed(QTreeWidgetItem *item)
{
    item->setData(0, kListedRole, true);
    const QString path = PathOf(item);
    if (!m_watcher->directories().contains(path))
        m_watcher->addPath(path); // a folder that cannot be watched is shown all the same
}

void CExplorerTreeView::RefreshChangedFolders()
{
    // The set is emptied before the work, so a change reported during the refresh is kept for the
    // next round.
    const QSet<QString> changed = std::exchange(m_changedFolders, {});
    for (const QString &path : changed) {
        QTreeWidgetItem *item = ItemOfPath(path);
        // The folder may have left the tree since the report. An unlisted one is skipped, as its
        // children are read when its parent is expanded.
        if (item && item->data(0, kListedRole).toBool())
            RefreshItem(item);
    }
    // Folders that left the tree are no longer watched.
    for (const QString &path : m_watcher->directories())
        if (!ItemOfPath(path))
            m_watcher->removePath(path);
}

void CExplorerTreeView::OnExpanded(QTreeWidgetItem *item)
{
    // Comes first because the disk may have changed since the children were listed, and because it
    // can add and remove the children the loop goes over.
    RefreshItem(item);
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        // Listing a child a second time would double its subfolders. Children that RefreshItem has
        // just added are marked already.
        if (!child->data(0, kListedRole).toBool()) {
            ListSubfolders(child);
            MarkListed(child);
        }
    }
}

// Works on one level only: children that stay keep their own subtrees untouched. Null is allowed,
// so that the result of ItemOfPath can be passed straight in.
void CExplorerTreeView::RefreshItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // Folders gone from the disk leave the tree; the selection moves up out of them.
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *child = item->child(i);
        if (QFileInfo(PathOf(child)).isDir())
            continue;
        QTreeWidgetItem *current = currentItem();
        // The current item may lie deep below the vanished folder, so the whole chain of parents
        // is searched for it.
        for (QTreeWidgetItem *above = current; above; above = above->parent())
            if (above == child) {
                // Done before the removal, since Qt would otherwise choose a new current item by
                // itself. It also runs OnCurrentChanged, so the list moves on to the remaining
                // folder.
                setCurrentItem(item);
                break;
            }
        // takeChild gives up ownership, hence the delete. It shifts only the later children, which
        // the backward loop has already passed.
        delete item->takeChild(i);
    }
    // Folders new on the disk join it in their place by name.
    const QString path = PathOf(item);
    for (const QString &name : SubfolderNames(path)) {
        const QString childPath = path == QStringLiteral("/") ? path + name : path + QLatin1Char('/') + name;
        // The children are in sorted order, so a known folder is met before any that sorts after
        // it. With "/r/a" and "/r/c" present, "/r/b" passes the first, stops at the second and
        // goes in at position 1. A name after all others ends at childCount and is appended.
        int position = 0;
        bool known = false;
        for (; position < item->childCount(); ++position) {
            const QString existing = PathOf(item->child(position));
            if (existing == childPath) {
                known = true;
                break;
            }
            if (ListedBefore(childPath, existing))
                break;
        }
        if (known)
            continue;
        QTreeWidgetItem *child = AddFolderItem(item, childPath, position);
        // The parent may be expanded already, and then no OnExpanded would come to list the new
        // folder's subfolders.
        MarkListed(child);
        ListSubfolders(child);
    }
}

void CExplorerTreeView::OnCurrentChanged(QTreeWidgetItem *current)
{
    if (!current)
        return;
    // Set before the others are told, so that CurrentPath already gives the new folder if they
    // ask. When there is no current item, the last path is kept.
    m_currentPath = PathOf(current);
    if (m_list)
        m_list->FillFromFolder(m_currentPath);
    if (m_mainWindow)
        platform::SendMessage(m_mainWindow, msg::kFolderSelected, 0, 0, m_currentPath);
}

// Searches only among items that exist and expands nothing, unlike Visit. Just the branches that
// can hold the path are followed.
QTreeWidgetItem *CExplorerTreeView::ItemOfPath(const QString &path) const
{
    const QString wanted = CleanPath(path);
    if (wanted.isEmpty())
        return nullptr;
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < topLevelItemCount(); ++i)
        pending.push_back(topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeFirst();
        const QString itemPath = PathOf(item);
        if (itemPath == wanted)
            return item;
        // The added slash keeps siblings apart: for "/r/ab/c" the item "/r/a" is not entered,
        // because "/r/a/" is no prefix. The root "/" needs its own test, as it would become "//".
        if (wanted.startsWith(itemPath + QLatin1Char('/')) || itemPath == QStringLiteral("/"))
            for (int i = 0; i < item->childCount(); ++i)
                pending.push_back(item->child(i));
    }
    return nullptr;
}

void CExplorerTreeView::NavigateTo(const QString &path)
{
    if (path.isEmpty())
        return;
    // Kept even when no item has this path, so that a later Renavigate can still reach it.
    m_currentPath = CleanPath(path);
    Renavigate();
}

void CExplorerTreeView::Renavigate()
{
    if (m_currentPath.isEmpty())
        return;
    m_found = false;
    for (int i = 0; i < topLevelItemCount() && !m_found; ++i)
        Visit(topLevelItem(i));
}

// Goes down from the item towards m_currentPath, opening the folders on the way. m_found ends the
// loops here and in Renavigate.
bool CExplorerTreeView::Visit(QTreeWidgetItem *item)
{
    const QString itemPath = PathOf(item);
    if (itemPath == m_currentPath) {
        m_found = true;
        if (currentItem() == item) {
            // Selected already: the list is filled again all the same.
            if (m_list)
                m_list->FillFromFolder(m_currentPath);
        } else {
            // The change of the current item fills the list through OnCurrentChanged, so it is not
            // filled here.
            setCurrentItem(item);
        }
        scrollToItem(item);
        setFocus();
        return true;
    }
    const QString prefix = itemPath.endsWith(QLatin1Char('/')) ? itemPath : itemPath + QLatin1Char('/');
    if (!m_currentPath.startsWith(prefix))
        return false;
    // A folder above the target: opened, which lists the level below it.
    item->setExpanded(true);
    for (int i = 0; i < item->childCount() && !m_found; ++i)
        Visit(item->child(i));
    return m_found;
}

intptr_t CExplorerTreeView::OnMessage(const platform::Message &message)
{
    if (message.id == msg::kRefreshFolder) {
        // An unknown path or a missing selection gives null, which RefreshItem ignores.
        QTreeWidgetItem *item = message.text.isEmpty() ? currentItem() : ItemOfPath(message.text);
        RefreshItem(item);
    }
    return 0;
}

void CExplorerTreeView::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->key() == Qt::Key_Delete) {
        DeleteCurrent(event->modifiers() & Qt::ShiftModifier);
        event->accept();
        return;
    }
    if (control && (event->key() == Qt::Key_C || event->key() == Qt::Key_X)) {
        CopyCurrent(event->key() == Qt::Key_X);
        event->accept();
        return;
    }
    if (control && event->key() == Qt::Key_V) {
        PasteIntoCurrent();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CExplorerTreeView::DeleteCurrent(bool permanently)
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    // Copied out because the item may no longer exist once the operation has run.
    const QString path = PathOf(item);
    if (!item->parent()) {
        // The save folder holds every photograph and recording: it is never thrown away
        // from here, neither to the trash nor for good.
        QMessageBox box(QMessageBox::Information, tr("无法删除"),
                        tr("“%1”是保存文件夹，不能在这里删除。").arg(QDir::toNativeSeparators(path)),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("SaveFolderNotDeleted"));
        box.exec();
        return;
    }
    CFileOperation operation;
    operation.kind = CFileOperation::kDelete;
    operation.owner = this;
    operation.flags = permanently ? 0 : CFileOperation::kAllowUndo;
    operation.sources = {path};
    operation.configured = true;
    // The work lets the user interface run; the window may be gone when it is over.
    const QPointer<QObject> alive(this);
    operation.Run();
    // WorkDone is false when the user declined the question, and then nothing has changed on the
    // disk.
    if (!alive || !operation.WorkDone())
        return;
    // The tree may have been rebuilt meanwhile: the folders are found again by path.
    if (QTreeWidgetItem *parent = ItemOfPath(QFileInfo(path).absolutePath())) {
        // After a cancelled or failed removal the folder may still be there and then stays
        // selected.
        if (!QFileInfo(path).isDir())
            setCurrentItem(parent);
        RefreshItem(parent);
    }
    if (m_list)
        platform::SendMessage(m_list, msg::kRefreshFolder);
}

void CExplorerTreeView::CopyCurrent(bool cut)
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    // Cutting changes nothing on the disk: the mark travels with the clipboard data, and the move
    // happens on pasting.
    QGuiApplication::clipboard()->setMimeData(explorer::MakeFileListMimeData({PathOf(item)}, cut));
    if (cut)
        m_rememberedParent = PathOf(item->parent());
}

void CExplorerTreeView::PasteIntoCurrent()
{
    QTreeWidgetItem *item = currentItem();
    const explorer::FileList files = explorer::ReadFileList(QGuiApplication::clipboard()->mimeData());
    if (!item || files.paths.isEmpty())
        return;
    const QString folder = PathOf(item);
    CFileOperation operation;
    operation.kind = files.cut ? CFileOperation::kMove : CFileOperation::kCopy;
    operation.flags = CFileOperation::kAllowUndo | CFileOperation::kNoConfirmMkdir;
    operation.owner = this;
    operation.sources = files.paths;
    operation.destinations = {folder};
    operation.configured = true;
    const QPointer<QObject> alive(this);
    const bool ok = operation.Run();
    // WorkDone is asked rather than the result, because a cancelled or partly failed run may have
    // changed some folders, which must still be refreshed.
    if (!alive || !operation.WorkDone())
        return;
    // Cut files live in one place only: once moved, the clipboard no longer offers them.
    if (files.cut && ok)
        QGuiApplication::clipboard()->clear();
    RefreshItem(ItemOfPath(folder));
    for (const QString &source : files.paths)
        RefreshItem(ItemOfPath(QFileInfo(source).absolutePath()));
    if (m_list)
        platform::SendMessage(m_list, msg::kRefreshFolder);
}

void CExplorerTreeView::startDrag(Qt::DropActions)
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    // Noted before exec, which returns only when the drag is over: a drop on this same tree reads
    // it while exec is still running.
    m_rememberedParent = PathOf(item->parent());
    auto *drag = new QDrag(this);
    drag->setMimeData(explorer::MakeFileListMimeData({PathOf(item)}, false));
    drag->setPixmap(item->icon(0).pixmap(32, 32));
    // The item is not used after this call, since a move may have removed it from the tree.
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
}
