#pragma once

#include "widgets/MessageRecorder.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

class CExplorerListView;
class CExplorerTreeView;
class CQDirPane;
class CQExplorerView;
class QMimeData;
class QWidget;

namespace explorertest {

// The explorer workspace as the main window lays it out: the directory pane on the
// left and the explorer view on the right of a window that keeps every message it gets.
struct Workspace
{
    MessageRecorder window;
    CQDirPane *pane;
    CQExplorerView *view;

    Workspace();
    CExplorerTreeView *Tree() const;
    CExplorerListView *List() const;
    // What the main window does after a photograph: link, root, select the folder, and
    // the list filled.
    void Show(const QString &root, const QString &folder);
    // The file paths the window was asked to show (msg::kCommand code 1), taken away.
    QStringList TakeShownFiles();
};

// Waits until the list's listing has arrived.
bool WaitFilled(CExplorerListView *list);
// The texts of one column, top to bottom.
QStringList Column(CExplorerListView *list, int column);
// Sets a file's last-write time.
bool SetModified(const QString &path, qint64 msecsSinceEpoch);
// Answers the next message box that comes within waitMs with that button; keeps its
// text in *text and the button Enter would have pressed in *defaultButton.
void AnswerNextBox(QMessageBox::StandardButton button, QString *text = nullptr, int waitMs = 10000,
                   QMessageBox::StandardButton *defaultButton = nullptr);
// Drops the data onto a widget's point as a drag offering copy, move and link, proposing
// the action; returns whether the drop was accepted.
bool DropOn(QWidget *viewport, const QPoint &at, QMimeData *data, Qt::DropAction proposed,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace explorertest
