#pragma once

#include <QString>

// Where the program keeps and finds things on this machine.
namespace platform {

// The per-user private folder for settings and work files, with a trailing "/":
// ${XDG_CACHE_HOME:-~/.cache}/tervio/. Before it is used it must be a real folder (not a
// symbolic link) owned by the user and open to nobody else: it is created with mode
// 0700, and an existing one of the user's with looser rights is made 0700. A folder
// that fails this (another user's, a link, a file, one that cannot be made private) is
// neither read nor written: the program says so once on standard error and uses, for
// the rest of the run, a fresh private folder of its own (under $XDG_RUNTIME_DIR, or
// the system's temporary folder), removed when the program ends. Checked on every
// call, so tests that move HOME see the new place. Any thread.
QString UserTempFolder();

// Why the folder at path cannot serve as the private folder, in a few words ("is a
// symbolic link", "belongs to another user", ...); empty when it can. The folder's
// rights are tightened to 0700 first when it is the user's own. Any thread.
QString PrivateFolderProblem(const QString &path);

// The user's pictures folder (XDG), without a trailing separator; empty when unknown.
QString PicturesFolder();

// The folder of the running program file, without a trailing separator; the run-time
// libraries are looked for there. Computed once.
QString ProgramDirectory();

// Cuts a full path before its last "/", without the separator; empty when there is none.
QString DirectoryOfPath(const QString &path);

// The path with "." and the extension appended unless the text after the path's last
// "." already is that extension, in any letter case ("report" and "report.txt" become
// "report.pdf", "report.PDF" stays).
QString EnsureExtension(const QString &path, const QString &extension);

// A name that a save dialog can suggest without leading to a file being replaced: the
// path itself when nothing is there, else the first free "NAME (2).EXT", "NAME (3).EXT"...
// in the same folder.
QString UnusedPath(const QString &path);

} // namespace platform
