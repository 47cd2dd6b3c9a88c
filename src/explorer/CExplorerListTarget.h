#pragma once

#include "FileListMime.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class CExplorerListView;

// Takes files dropped onto the file list: they are copied, or moved when the desktop
// asks for a move (or Shift is held), into the folder the list shows (the linked tree's
// current folder), wherever on the list they land; rows never take a drop. Without a
// linked tree a drop is refused. Afterwards the tree and the list show the change.
//
// An event filter on the list's viewport, owned by the list; UI thread.
class CExplorerListTarget : public QObject
{
    Q_OBJECT
public:
    explicit CExplorerListTarget(CExplorerListView *list);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CExplorerListView *m_list;
    QPointer<QWidget> m_viewport;
    explorer::DraggedFiles m_draggedFiles;
};
