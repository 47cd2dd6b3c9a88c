#pragma once

#include <QString>

// The rules the options dialog checks before it hands its values back, without a
// window. Each returns why a value cannot be used, as a sentence for the user, or an
// empty text when it can. UI thread (they touch the file system).
namespace options {

// A picture or recording folder name: one folder below the save directory. Refused
// when empty, "." or "..", holding "/" or a NUL character, or longer than a file name
// may be (NAME_MAX bytes in UTF-8). `what` names the field in the sentence.
QString FolderNameProblem(const QString &what, const QString &name);

// The save directory: created when missing (with its parents) and refused when that
// fails or when no file can be made in it.
QString SaveDirectoryProblem(const QString &path);

// The folder names, then the save directory, then the two folders under it, which
// must be folders where something of that name exists already.
QString OptionsProblem(const QString &saveDirectory, const QString &pictureFolderName,
                       const QString &recordFolderName);

// Whether a folder the picker returned is taken as the save directory: an existing
// folder only.
bool AcceptPickedFolder(const QString &path);

} // namespace options
