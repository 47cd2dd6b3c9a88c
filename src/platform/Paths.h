#pragma once

#include <QString>

// Where the program keeps and finds things on this machine.
namespace platform {

// The per-user private folder for settings and work files, with a trailing "/":
// ${XDG_CACHE_HOME:-~/.cache}/tervio/. Created with mode 0700 on first use (and its
// mode tightened if it already exists). Computed on every call, so tests that move
// HOME see the new place.
QString UserTempFolder();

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
