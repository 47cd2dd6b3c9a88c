#include "CExplorerTreeTarget.h"

#include "CExplorerListView.h"
#include "CExplorerTreeView.h"
#include "CFileOperation.h"
#include "FileListMime.h"
#include "platform/Messages.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>

CExplorerTreeTarget::CExplorerTreeTarget(CExplorerTreeView *tree) : QObject(tree), m_tree(tree)
{
    m_viewport = tree->viewport();
    m_viewport->installEventFilter(this);
}

void CExplorerTreeTarget::SetHighlight(const QModelIndex &index)
{
    if (m_highlight == QPersistentModelIndex(index))
        return;
    if (QTreeWidgetItem *old = m_tree->itemFromIndex(m_highlight))
        old->setData(0, Qt::BackgroundRole, QVariant());
    m_highlight = index;
    if (QTreeWidgetItem *item = m_tree->itemFromIndex(index))
        item->setData(0, Qt::BackgroundRole, m_tree->palette().brush(QPalette::Highlight).color().lighter(150));
}

bool CExplorerTreeTarget::eventFilter(QObject *watched, QEvent *event)
{
    // Only drag events are looked at, and without calling into the view, which may be
    // in the middle of its destruction when other events pass.
    if (!explorer::IsDragEvent(event->type()) || watched != m_viewport)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Entering is accepted for a file list, so that moves over the folders follow.
        if (!m_draggedFiles.Carried(drag, event->type())) {
            SetHighlight({});
            drag->ignore();
            return true;
        }
        const QModelIndex over = m_tree->indexAt(drag->position().toPoint());
        if (!over.isValid()) {
            SetHighlight({});
            // Entering is still accepted, so that moving on over a folder is seen; the
            // drop itself is refused there.
            if (event->type() == QEvent::DragEnter)
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        SetHighlight(over);
        explorer::AnswerFileDrag(drag);
        return true;
    }
    case QEvent::DragLeave:
        SetHighlight({});
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        SetHighlight({});
        QTreeWidgetItem *target = m_tree->itemAt(drop->position().toPoint());
        const explorer::FileList files = explorer::ReadFileList(drop->mimeData());
        const Qt::DropAction action =
            explorer::ChosenDropAction(drop->possibleActions(), drop->proposedAction(), drop->modifiers());
        if (!target || files.paths.isEmpty() || action == Qt::IgnoreAction) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(action);
        drop->accept();
        const QString folder = CExplorerTreeView::PathOf(target);
        CFileOperation operation;
        operation.kind = action == Qt::MoveAction ? CFileOperation::kMove : CFileOperation::kCopy;
        operation.flags = CFileOperation::kAllowUndo | CFileOperation::kNoConfirmMkdir;
        operation.owner = m_tree;
        operation.sources = files.paths;
        operation.destinations = {folder};
        operation.configured = true;
        // The work lets the user interface run; the window may be gone when it is over.
        const QPointer<QObject> alive(this);
        operation.Run();
        if (alive && operation.WorkDone()) {
            // The folder that took them, the list, and the folder something was moved out of.
            const QString remembered = m_tree->RememberedParent();
            platform::SendMessage(m_tree, msg::kRefreshFolder, 0, 0, folder);
            if (CExplorerListView *list = m_tree->LinkedFileList())
                platform::SendMessage(list, msg::kRefreshFolder);
            platform::SendMessage(m_tree, msg::kRefreshFolder, 0, 0, remembered);
            if (action == Qt::MoveAction)
                for (const QString &source : files.paths)
                    platform::SendMessage(m_tree, msg::kRefreshFolder, 0, 0, QFileInfo(source).absolutePath());
        }
        return true;
    }
    default:
        return false;
    }
}
