#pragma once

#include "FileListRules.h"
#include "FolderScanner.h"
#include "platform/MessageTarget.h"

#include <QTimer>
#include <QTreeView>

class CExplorerListTarget;
class CExplorerTreeView;
class FileListModel;
class QFileSystemWatcher;

// The file list of the explorer view: every file of the folder selected in the folder
// tree, with its name and icon, size and date, sorted newest first until a header click
// changes the order ("大小": largest first, then reversing; "日期": reversing). Only
// subfolders of the tree's root show their files.
//
// A click on a file, or moving to it with the keyboard, posts msg::kCommand code 1 with
// its path to the main window; a double click opens it with the desktop's default
// program; Delete puts the selected files into the trash (Shift+Delete removes them for
// good); files dropped onto the list are copied (or moved) into the current folder.
//
// Folders are listed by a worker (FolderScanner) and shown when the listing arrives, so
// a large folder never holds up the user interface; Filled() is emitted then. The listed
// folder is watched: files that other programs add, remove or rename there show a
// moment later (and a file still being written is listed again until it is left
// alone), and the selection, the current row and the scroll position stay with their
// files.
//
// Owned by the explorer view; UI thread.
class CExplorerListView : public QTreeView, public platform::MessageTarget
{
    Q_OBJECT
public:
    static constexpr int kControlId = 4102;

    explicit CExplorerListView(QWidget *parent = nullptr);
    ~CExplorerListView() override;

    // The main window, which receives the clicked files.
    void SetMainWindow(const platform::MessageHandle &mainWindow) { m_mainWindow = mainWindow; }
    void LinkTree(CExplorerTreeView *tree);
    CExplorerTreeView *LinkedTree() const { return m_tree; }

    // Empties the list and lists the folder's files (none for the tree's root folder).
    void FillFromFolder(const QString &folder);
    // The folder whose files are listed or being listed.
    const QString &Folder() const { return m_folder; }
    // A listing is on its way.
    bool IsFilling() const { return m_filling; }

    // The sort order of every file list of the process.
    static explorer::SortState CurrentSortState();

    intptr_t OnMessage(const platform::Message &message) override;

signals:
    // The listing of the folder has arrived and is shown, sorted.
    void Filled();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void OnHeaderClicked(int section);
    void OnListed(const platform::Message &message);
    // Lists the shown folder again after a change in it, without emptying the list.
    void Relist();
    void WatchFolder(const QString &folder);
    void ShowFileOf(const QModelIndex &index);
    void DeleteSelected(bool permanently);
    void UpdateSortIndicator();

    FileListModel *m_model;
    CExplorerListTarget *m_target;
    CExplorerTreeView *m_tree = nullptr;
    platform::MessageHandle m_mainWindow;
    explorer::FolderScanner m_scanner;
    QString m_folder;
    QFileSystemWatcher *m_watcher;
    QTimer m_changeSettling; // changes come in bursts (a copy, a burst of photographs)
    bool m_relisting = false;
    bool m_filling = false;
    bool m_keyMoving = false;
};
