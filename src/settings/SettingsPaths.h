#pragma once

#include <QString>

// Where the settings and the files they name live. UI thread.
namespace settings {

// The settings file: the per-user private folder + "QLTX.ini".
QString SettingsFilePath();
// The recognition work folder: the per-user private folder + "OCRTEMP".
QString OcrWorkFolder();
// The user's pictures folder + "/LMO"; "/LMO" when the system knows no pictures folder.
QString DefaultSavePath();
// What is wrong with a picture or recording folder name, which must name one folder
// right below the save directory. The options dialog and the reading of the settings
// file apply the same rule.
enum class FolderNameFault { None, Empty, Dot, Slash, Nul, TooLong };
FolderNameFault FolderNameFaultOf(const QString &name);

// Whether a save directory read from the settings file can be used: an absolute path
// of at most PATH_MAX - 1 bytes without a NUL character, as the options dialog takes.
bool IsUsableSaveDirectory(const QString &path);

// Creates root/picture/ and root/record/ with missing parents; failures are ignored.
void EnsureSaveFolders(const QString &root, const QString &pictureFolder, const QString &recordFolder);

} // namespace settings
