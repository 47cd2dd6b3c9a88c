#pragma once

#include <QString>

#include <functional>

// Copying, moving and removing files and folder trees without following symbolic links:
// a link is copied, moved or removed as the link itself, so a link loop or a link to a
// far folder is never walked. Special files are never opened (a FIFO would block a
// reader): a FIFO is made anew, sockets and devices are refused. Any thread.
namespace explorer {

// Asked between files; false stops the work (it then fails, reporting nothing done past it).
using KeepGoing = std::function<bool()>;
// Told each time a file or folder is done.
using StepDone = std::function<void()>;

// Told the path of each file or folder as its work begins.
using Entering = std::function<void(const QString &path)>;

struct TransferHooks
{
    KeepGoing keepGoing;
    StepDone stepDone;
    Entering entering;
};

// The number of files and folders at and below path (1 for a file or a link).
int CountEntries(const QString &path);

// Copies source (a file, link, FIFO or folder tree) to target, which must not exist.
// On failure or stop the partial copy is removed. error gets the reason.
bool CopyEntry(const QString &source, const QString &target, const TransferHooks &hooks, QString *error);
// Renames source to target, or, across file systems, copies and then removes source.
bool MoveEntry(const QString &source, const QString &target, const TransferHooks &hooks, QString *error);
// Removes a file, link or whole folder tree for good.
bool RemoveEntry(const QString &path, const TransferHooks &hooks, QString *error);

// A name for name in folder that nothing in folder has yet: the name itself, or the
// stem with " (2)", " (3)", ... before the extension.
QString UniqueNameIn(const QString &folder, const QString &name);

// True when path is folder itself or lies inside it (by the cleaned absolute paths).
bool IsSameOrInside(const QString &path, const QString &folder);

// Renames from to to unless something is already at to (never replacing it, even when
// it appears meanwhile). 0, or the errno of the failure (EEXIST, EXDEV, ...).
int RenameWithoutReplacing(const QString &from, const QString &to);

// Whether anything (even a dangling link) is at path.
bool EntryExists(const QString &path);

} // namespace explorer
