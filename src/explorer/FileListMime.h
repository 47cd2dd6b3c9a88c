#pragma once

#include <QEvent>
#include <QStringList>
#include <Qt>

class QDragMoveEvent;

class QMimeData;

// The file lists that travel on the clipboard and in drag and drop, in the forms the
// desktop's file managers read and write: text/uri-list, and x-special/gnome-copied-files
// ("copy" or "cut", then one file:// address a line) that also says whether a paste
// is to move the files. KDE's cut mark is written as well.
namespace explorer {

// What a clipboard or drop carries.
struct FileList
{
    QStringList paths; // absolute local paths, cleaned; nothing else is taken
    bool cut = false;  // the files are to be moved, not copied
};

// New mime data for the paths (the caller or the clipboard owns it).
QMimeData *MakeFileListMimeData(const QStringList &paths, bool cut);

// The local files in the data. Addresses that are not local files, and relative or
// empty paths, are left out. A gnome "cut" or KDE cut mark sets cut.
FileList ReadFileList(const QMimeData *data);
bool HasFileList(const QMimeData *data);

// Whether the drag under way carries files, for a drop target asked on every move:
// read when the drag enters (or brings other data), then remembered while it moves,
// so that a move costs nothing however many files the drag holds. One per target; UI
// thread.
class DraggedFiles
{
public:
    bool Carried(const QDragMoveEvent *drag, QEvent::Type type);

private:
    const QMimeData *m_data = nullptr;
    bool m_carried = false;
};

// True for the events of dragging over a window and dropping on it.
bool IsDragEvent(QEvent::Type type);

// The action a drop of files takes: a move when the source offers one and either asks
// for it or Shift is held, else a copy (when offered).
Qt::DropAction ChosenDropAction(Qt::DropActions possible, Qt::DropAction proposed, Qt::KeyboardModifiers modifiers);
// Answers a drag of files over a place that takes them: the chosen action set on the
// event, which is accepted, or ignored when no action is left.
void AnswerFileDrag(QDragMoveEvent *drag);

// The mime type names.
inline constexpr char kGnomeCopiedFiles[] = "x-special/gnome-copied-files";
inline constexpr char kKdeCutSelection[] = "application/x-kde-cutselection";

} // namespace explorer
