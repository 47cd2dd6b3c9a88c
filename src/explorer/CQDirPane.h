#pragma once

#include "widgets/CQPane.h"

class CExplorerListView;
class CExplorerTreeView;
namespace platform {
class MessageTarget;
}

// The left pane of the explorer workspace: the folder tree (CExplorerTreeView, control
// 4101) inside a one-pixel frame. The main window roots it at the save folder, links it
// with the file list and selects a folder through it; every call does nothing while
// the tree does not exist.
//
// Owned by the main window; UI thread.
class CQDirPane : public CQPane
{
    Q_OBJECT
public:
    static constexpr int kTemplateId = 105;

    explicit CQDirPane(QWidget *parent = nullptr);

    void SetMainWindow(platform::MessageTarget *mainWindow);
    // The tree and the list each learn of the other.
    void LinkFileList(CExplorerListView *list);
    // Roots the tree at the folder and lists it anew.
    void SetRootPath(const QString &path);
    void Rebuild();
    void NavigateTo(const QString &path);
    void Renavigate();
    // Opens the tree's current folder in the desktop's file manager.
    void ExploreCurrent();

    CExplorerTreeView *Tree() const { return m_tree; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CExplorerTreeView *m_tree;
};
