/*
 * Sets up the explorer workspace for tests and stands in for the user and the main window around
 * it. Workspace joins the directory pane and the explorer view to one recording window; Show
 * brings a folder into the list, and TakeShownFiles then reads what the window was asked to
 * display. The free functions wait for a listing, read a column, set file times, answer a message
 * box and play a drop. Listing and box answering depend on the event loop, while DropOn sends its
 * events directly and has its answer on return.
 */
#include "ExplorerTestSupport.h"

#include "common/TestSupport.h"
#include "explorer/CExplorerListView.h"
#include "explorer/CExplorerTreeView.h"
#include "explorer/CQDirPane.h"
#include "explorer/CQExplorerView.h"
#include "platform/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>

#include <memory>

namespace explorertest {

Workspace::Workspace()
{
    window.resize(1000, 700);
    pane = new CQDirPane(&window);
    pane->setGeometry(0, 0, 200, 700);
    pane->SetMainWindow(&window);
    view = new CQExplorerView(&window);
    view->setGeometry(200, 0, 800, 700);
    view->FileList()->SetMainWindow(window.Handle());
    // Shown last: Qt shows existing children together with their parent, but a child added to a
    // visible window stays hidden until it is shown itself.
    window.show();
}

CExplorerTreeView *Workspace::Tree() const
{
    return pane->Tree();
}

CExplorerListView *Workspace::List() const
{
    return view->FileList();
}

void Workspace::Show(const QString &root, const QString &folder)
{
    // The list is linked before the folder is chosen, so the navigation already has a list to
    // fill. The listing arrives later, hence the wait at the end.
    pane->LinkFileList(List());
    pane->SetRootPath(root);
    pane->NavigateTo(folder);
    WaitFilled(List());
}

QStringList Workspace::TakeShownFiles()
{
    // Lets queued events run first, so that a request still on its way is counted too.
    QCoreApplication::processEvents();
    QStringList paths;
    std::vector<platform::Message> rest;
    // Only the show requests are taken out; other messages stay in their order for later checks. A
    // second call therefore returns just the requests that came since.
    for (const platform::Message &m : window.messages) {
        if (m.id == msg::kCommand && m.wparam == msg::kCommandShowPicture)
            paths.push_back(m.text);
        else
            rest.push_back(m);
    }
    window.messages = rest;
    return paths;
}

bool WaitFilled(CExplorerListView *list)
{
    return testsupport::WaitFor([list] { return !list->IsFilling(); });
}

QStringList Column(CExplorerListView *list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        texts.push_back(list->model()->index(row, column).data().toString());
    return texts;
}

bool SetModified(const QString &path, qint64 msecsSinceEpoch)
{
    // ReadWrite keeps the file's content, where WriteOnly alone would empty it. The file has to be
    // open for setFileTime to work.
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch), QFileDevice::FileModificationTime);
}

// Call this before the action that opens the box: a modal box holds up its caller, and the timer
// then fires inside the box's own event loop. The text and defaultButton pointers are written at
// that later moment, so their targets must still exist.
void AnswerNextBox(QMessageBox::StandardButton button, QString *text, int waitMs,
                   QMessageBox::StandardButton *defaultButton)
{
    // Looks for the box until it comes (work may run before it).
    auto *timer = new QTimer;
    // Shared, because the count has to outlive this function and change from one tick to the next.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, button, text, waitMs, defaultButton] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->button(button)) {
            // Read before the click, which closes the box.
            if (text)
                *text = box->text();
            if (defaultButton)
                *defaultButton = box->standardButton(box->defaultButton());
            box->button(button)->click();
        }
        // With ticks of 10 ms, a waitMs of 10000 gives up on tick 1001. A box without the wanted
        // button also ends the search, and it is left unanswered.
        if (box || ++*tries > waitMs / 10)
            timer->deleteLater();
        else
            return;
        // deleteLater takes effect only back in the event loop, so the timer is stopped here to
        // prevent another tick.
        timer->stop();
    });
    timer->start(10);
}

bool DropOn(QWidget *viewport, const QPoint &at, QMimeData *data, Qt::DropAction proposed,
            Qt::KeyboardModifiers modifiers)
{
    // Outside a real drag Qt proposes a copy unless keys say otherwise; a source that
    // asks for a move offers nothing else.
    const Qt::DropActions offered =
        proposed == Qt::MoveAction ? Qt::DropActions(Qt::MoveAction) : Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // Takes over the data and frees it on return; the events below only borrow it.
    const std::unique_ptr<QMimeData> owned(data);
    // Enter, move and drop come in the order of a real drag, so a target that decides on entering
    // has done so before the drop.
    QDragEnterEvent enter(at, offered, data, Qt::NoButton, modifiers);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, offered, data, Qt::NoButton, modifiers);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(at), offered, data, Qt::NoButton, modifiers);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

} // namespace explorertest
