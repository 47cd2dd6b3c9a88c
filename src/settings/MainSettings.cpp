/*
 * Moves the save folders and three option numbers between the settings file and memory. Load
 * checks each text value by itself, so a bad one falls back without touching the others. Store
 * writes the fields as they stand and relies on the options dialog for the same checks. Both end
 * in ReadNumbers.
 */
#include "MainSettings.h"

#include "CIniFile.h"
#include "SettingsKeys.h"
#include "SettingsPaths.h"

namespace settings {

void MainSettings::Load(const CIniFile &ini)
{
    // The file may have been edited by hand or by another program: what the options
    // dialog would refuse is not used, the default is.
    saveRoot = ini.ReadString(kSavePath, DefaultSavePath());
    if (!IsUsableSaveDirectory(saveRoot))
        saveRoot = DefaultSavePath();
    pictureFolderName = ini.ReadString(kPictureFolder, kDefaultPictureFolder);
    if (FolderNameFaultOf(pictureFolderName) != FolderNameFault::None)
        pictureFolderName = kDefaultPictureFolder;
    recordFolderName = ini.ReadString(kRecordFolder, kDefaultRecordFolder);
    if (FolderNameFaultOf(recordFolderName) != FolderNameFault::None)
        recordFolderName = kDefaultRecordFolder;
    // Runs after the checks because it creates directories from all three strings: a folder name
    // such as "../x" would otherwise be made outside the save root.
    EnsureSaveFolders(saveRoot, pictureFolderName, recordFolderName);
    ReadNumbers(ini);
}

void MainSettings::Store(CIniFile &ini)
{
    ini.WriteInt(kOcrLanguage, ocrLanguage);
    ini.WriteInt(kNamingMethod, namingMethod);
    ini.WriteInt(kOpenPictureMethod, openPictureMethod);
    ini.WriteString(kSavePath, saveRoot);
    ini.WriteString(kPictureFolder, pictureFolderName);
    ini.WriteString(kRecordFolder, recordFolderName);
    EnsureSaveFolders(saveRoot, pictureFolderName, recordFolderName);
    ReadNumbers(ini);
}

void MainSettings::ReadNumbers(const CIniFile &ini)
{
    namingMethod = ini.ReadInt(kNamingMethod, kDefaultNamingMethod);
    openPictureMethod = ini.ReadInt(kOpenPictureMethod, kDefaultOpenPictureMethod);
    // Numbers are kept even when out of range; for the language, OcrLanguageAt clamps at lookup.
    ocrLanguage = ini.ReadInt(kOcrLanguage, kDefaultOcrLanguage);
}

QString MainSettings::PictureFolder() const
{
    return saveRoot + QLatin1Char('/') + pictureFolderName;
}

QString MainSettings::RecordFolder() const
{
    return saveRoot + QLatin1Char('/') + recordFolderName;
}

} // namespace settings
