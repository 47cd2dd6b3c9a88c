#pragma once

#include "FileTransfer.h"

#include <QDateTime>
#include <QString>

// The desktop's trash, as freedesktop.org's common Trash layout has it: a trash
// folder holds files/ (what was trashed, under a name unique in that trash) and info/
// (one NAME.trashinfo per entry with the original path and the deletion time), so the
// file manager lists the entry and can put it back.
//
// A file on the home folder's file system goes to the home trash,
// $XDG_DATA_HOME/Trash. A file on another file system goes to that file system's own
// trash, $topdir/.Trash/$uid (when an administrator made $topdir/.Trash, a sticky folder
// that is no link) or else $topdir/.Trash-$uid, so trashing stays a rename. Only when
// neither can be used is the file copied into the home trash and then removed.
// Any thread; the file system is the only shared state.
namespace explorer {

struct TrashOutcome
{
    bool ok = false;
    QString trashFolder; // the trash that took it
    QString trashedPath; // files/NAME
    QString infoPath;    // info/NAME.trashinfo
    QString error;
};

// $XDG_DATA_HOME/Trash (~/.local/share/Trash when XDG_DATA_HOME is unset).
QString HomeTrashFolder();

// The content of a .trashinfo file: the path escaped as the Trash layout asks (as in a
// URI, "/" kept), and the local deletion time as YYYY-MM-DDThh:mm:ss.
QByteArray TrashInfoText(const QString &path, const QDateTime &deleted);

// Moves path (a file, link or folder tree; a link is trashed itself, never followed) to
// the trash. A copy across file systems checks hooks between files and is undone when
// stopped.
TrashOutcome MoveToTrash(const QString &path, const TransferHooks &hooks = {});

} // namespace explorer
