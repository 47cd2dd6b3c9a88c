#pragma once

#include <QString>

namespace settings {

class CIniFile;

// The settings the main window holds for the other windows: save folders, naming
// method, open-picture method and recognition language. Plain data with the rules
// for reading them at start and storing them after the options dialog.
struct MainSettings
{
    QString saveRoot;
    QString pictureFolderName;
    QString recordFolderName;
    int namingMethod = 0;
    int openPictureMethod = 0;
    int ocrLanguage = 0;

    // At start: the three folder keys (a folder name or save directory the options
    // dialog would refuse gives its default), the save folders made, then the three
    // numbers.
    void Load(const CIniFile &ini);
    // After the options dialog: the six keys written, the folders made, and the three
    // numbers read back as stored.
    void Store(CIniFile &ini);
    // root + "/" + folder name.
    QString PictureFolder() const;
    QString RecordFolder() const;

private:
    void ReadNumbers(const CIniFile &ini);
};

} // namespace settings
