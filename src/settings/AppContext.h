#pragma once

#include "CIniFile.h"

#include <QString>

// The one process-wide object: whether text recognition is available, the settings
// store, and the work folder of text recognition. Created by main() before anything
// else and destroyed last; reached through AppContext::Instance(). UI thread only.
class AppContext
{
public:
    // Binds the settings store to the settings file and creates the OCR work folder.
    AppContext();
    // Deletes the OCR work folder with its content.
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // The live instance, or null outside its lifetime.
    static AppContext *Instance();

    bool m_ocrAvailable = false;
    CIniFile m_settings;
    QString m_ocrWorkFolder;
};

// The settings file: the per-user temporary folder + "QLTX.ini".
QString SettingsFilePath();
// The per-user temporary folder + "OCRTEMP".
QString OcrWorkFolder();
// Creates root/picture/ and root/record/ with missing parents; failures are ignored.
void EnsureSaveFolders(const QString &root, const QString &pictureFolder, const QString &recordFolder);
// Deletes a folder with everything in it; symbolic links are removed, never followed.
// True when the folder itself was removed.
bool DeleteFolderTree(const QString &folder);
