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
// Creates root/picture/ and root/record/ with missing parents; failures are ignored.
void EnsureSaveFolders(const QString &root, const QString &pictureFolder, const QString &recordFolder);

} // namespace settings
