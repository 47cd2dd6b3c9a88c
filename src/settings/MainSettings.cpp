#include "MainSettings.h"

#include "AppContext.h"
#include "CIniFile.h"
#include "SettingsKeys.h"

void MainSettings::Load(const CIniFile &ini)
{
    saveRoot = ini.ReadString(settings::kSavePath, settings::DefaultSavePath());
    pictureFolderName = ini.ReadString(settings::kPictureFolder, settings::kDefaultPictureFolder);
    recordFolderName = ini.ReadString(settings::kRecordFolder, settings::kDefaultRecordFolder);
    EnsureSaveFolders(saveRoot, pictureFolderName, recordFolderName);
    ReadNumbers(ini);
}

void MainSettings::Store(CIniFile &ini)
{
    ini.WriteInt(settings::kOcrLanguage, ocrLanguage);
    ini.WriteInt(settings::kNamingMethod, namingMethod);
    ini.WriteInt(settings::kOpenPictureMethod, openPictureMethod);
    ini.WriteString(settings::kSavePath, saveRoot);
    ini.WriteString(settings::kPictureFolder, pictureFolderName);
    ini.WriteString(settings::kRecordFolder, recordFolderName);
    EnsureSaveFolders(saveRoot, pictureFolderName, recordFolderName);
    ReadNumbers(ini);
}

void MainSettings::ReadNumbers(const CIniFile &ini)
{
    namingMethod = ini.ReadInt(settings::kNamingMethod, settings::kDefaultNamingMethod);
    openPictureMethod = ini.ReadInt(settings::kOpenPictureMethod, settings::kDefaultOpenPictureMethod);
    ocrLanguage = ini.ReadInt(settings::kOcrLanguage, settings::kDefaultOcrLanguage);
}

QString MainSettings::PictureFolder() const
{
    return saveRoot + QLatin1Char('/') + pictureFolderName;
}

QString MainSettings::RecordFolder() const
{
    return saveRoot + QLatin1Char('/') + recordFolderName;
}
