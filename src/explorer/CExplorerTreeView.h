#pragma once

#include "platform/MessageTarget.h"

#include <QSet>
#include <QTimer>
#include <QTreeWidget>

class CExplorerListView;
class CExplorerTreeTarget;
class QFileSystemWatcher;

// The folder tree of the explorer workspace: the save folder as the single root item
// and its folders below (hidden folders are not shown), each item's subfolders listed
// one level ahead so that the expand buttons are right. Selecting a folder fills the
// linked file list and tells the main window (msg::kFolderSelected).
//
// The keys: Delete puts the selected folder into the trash (Shift+Delete removes it for
// good) and selects its parent; Ctrl+C and Ctrl+X put it on the clipboard for the
// desktop's file manager to paste (copied or moved); Ctrl+V pastes what the file
// manager (or the tree) copied or cut into the selected folder. A folder can be dragged out; files
// dropped onto a folder are copied into it, or moved (CExplorerTreeTarget).
//
// msg::kRefreshFolder brings a folder's children up to date with the disk (text = the
// folder's path, empty for the current folder). The folders whose children are listed
// are watched, so folders that other programs make, remove or rename show a moment
// later.
//
// Owned by the directory pane (CQDirPane); UI thread.
class CExplorerTreeView : public QTreeWidget, public platform::MessageTarget
{
    Q_OBJECT
public:
    static constexpr int kControlId = 4101;

    explicit CExplorerTreeView(QWidget *parent = nullptr);
    ~CExplorerTreeView() override;

    // The window told of every selection (msg::kFolderSelected, sent).
    void SetMainWindow(platform::MessageTarget *mainWindow) { m_mainWindow = mainWindow; }
    void LinkFileList(CExplorerListView *list);
    CExplorerListView *LinkedFileList() const { return m_list; }

    void SetRootPath(const QString &path);
    const QString &RootPath() const { return m_rootPath; }
    // Deletes every item and lists the root folder anew; nothing is selected.
    void Rebuild();
    // Selects the folder with that path, expanding the folders above it; a path that
    // names no folder of the tree leaves the selection as it is.
    void NavigateTo(const QString &path);
    // Navigates again to the last target.
    void Renavigate();
    // The selected folder, or the last navigation target.
    const QString &CurrentPath() const { return m_currentPath; }
    // The parent of the folder last dragged out or cut, or empty.
    const QString &RememberedParent() const { return m_rememberedParent; }

    // The item of a folder, or null.
    QTreeWidgetItem *ItemOfPath(const QString &path) const;
    static QString PathOf(const QTreeWidgetItem *item);
    // Brings the children of the item up to date with the disk.
    void RefreshItem(QTreeWidgetItem *item);

    intptr_t OnMessage(const platform::Message &message) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void Populate();
    void ListSubfolders(QTreeWidgetItem *item);
    // Notes that the item's children are listed and watches its folder.
    void MarkListed(QTreeWidgetItem *item);
    // Brings the folders that changed on the disk up to date.
    void RefreshChangedFolders();
    QTreeWidgetItem *AddFolderItem(QTreeWidgetItem *parent, const QString &path, int position);
    void OnExpanded(QTreeWidgetItem *item);
    void OnCurrentChanged(QTreeWidgetItem *current);
    bool Visit(QTreeWidgetItem *item);
    void DeleteCurrent(bool permanently);
    void CopyCurrent(bool cut);
    void PasteIntoCurrent();

    CExplorerListView *m_list = nullptr;
    CExplorerTreeTarget *m_target;
    platform::MessageTarget *m_mainWindow = nullptr;
    QString m_rootPath;
    QString m_currentPath;
    QString m_rememberedParent;
    bool m_found = false;
    QFileSystemWatcher *m_watcher;
    QSet<QString> m_changedFolders;
    QTimer m_changeSettling; // changes come in bursts (a folder copied in with its own)
};
