#pragma once

#include "FileListMime.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QPersistentModelIndex>

class CExplorerTreeView;

// Takes files dropped onto a folder of the tree: the folder under the pointer is
// highlighted and takes them, copied, or moved when the desktop asks for a move (or
// Shift is held). A drop beside the items does nothing. Afterwards the folder, the file
// list and the folder a dragged-out folder came from show the change.
//
// An event filter on the tree's viewport, owned by the tree; UI thread.
class CExplorerTreeTarget : public QObject
{
    Q_OBJECT
public:
    explicit CExplorerTreeTarget(CExplorerTreeView *tree);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetHighlight(const QModelIndex &index);

    CExplorerTreeView *m_tree;
    QPointer<QWidget> m_viewport;
    explorer::DraggedFiles m_draggedFiles;
    QPersistentModelIndex m_highlight;
};
