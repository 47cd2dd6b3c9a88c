/*
 * Filters the drag events of the list's viewport and turns a drop into a copy or move into the
 * linked tree's current folder. Enter and move events only answer whether the drag is acceptable;
 * the drop reads the files again and needs a tree, a current folder and an allowed action before
 * it runs the operation.
 */
#include "CExplorerListTarget.h"

#include "CExplorerListView.h"
#include "CExplorerTreeView.h"
#include "CFileOperation.h"
#include "FileListMime.h"
#include "platform/Messages.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

CExplorerListTarget::CExplorerListTarget(CExplorerListView *list) : QObject(list), m_list(list)
{
    m_viewport = list->viewport();
    m_viewport->installEventFilter(this);
}

bool CExplorerListTarget::eventFilter(QObject *watched, QEvent *event)
{
    // Only drag events are looked at, and without calling into the view, which may be
    // in the middle of its destruction when other events pass.
    if (!explorer::IsDragEvent(event->type()) || watched != m_viewport)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!m_draggedFiles.Carried(drag, event->type())) {
            drag->ignore();
            // Returning true ends the event here, so the view's own drag handling does not see it.
            return true;
        }
        explorer::AnswerFileDrag(drag);
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        CExplorerTreeView *tree = m_list->LinkedTree();
        const explorer::FileList files = explorer::ReadFileList(drop->mimeData());
        if (!tree || files.paths.isEmpty() || tree->CurrentPath().isEmpty()) {
            drop->ignore();
            return true;
        }
        const Qt::DropAction action =
            explorer::ChosenDropAction(drop->possibleActions(), drop->proposedAction(), drop->modifiers());
        if (action == Qt::IgnoreAction) {
            drop->ignore();
            return true;
        }
        // The chosen action is set before accept, which keeps it; it can differ from the one
        // proposed.
        drop->setDropAction(action);
        drop->accept();
        CFileOperation operation;
        operation.kind = action == Qt::MoveAction ? CFileOperation::kMove : CFileOperation::kCopy;
        operation.flags = CFileOperation::kAllowUndo | CFileOperation::kNoConfirmMkdir;
        operation.owner = m_list;
        operation.sources = files.paths;
        operation.destinations = {tree->CurrentPath()};
        operation.configured = true;
        // The work lets the user interface run; the window may be gone when it is over.
        const QPointer<QObject> alive(this);
        operation.Run();
        // This filter is a child of the list, so while it is alive m_list exists too.
        if (alive && operation.WorkDone()) {
            const QString remembered = tree->RememberedParent();
            // The tree goes first, because the list refills from the tree's current folder.
            platform::SendMessage(tree, msg::kRefreshFolder);
            platform::SendMessage(m_list, msg::kRefreshFolder);
            if (!remembered.isEmpty())
                platform::SendMessage(tree, msg::kRefreshFolder, 0, 0, remembered);
        }
        return true;
    }
    default:
        return false;
    }
}
