/*
 * Builds the paths the settings use and checks the ones read from outside before folders are made
 * from them. UserTempFolder() is joined without a separator, so its result must end in a slash.
 */
#include "SettingsPaths.h"

#include "platform/Paths.h"

#include <QDir>

#include <climits>

namespace settings {

QString SettingsFilePath()
{
    return platform::UserTempFolder() + QStringLiteral("QLTX.ini");
}

QString OcrWorkFolder()
{
    return platform::UserTempFolder() + QStringLiteral("OCRTEMP");
}

QString DefaultSavePath()
{
    return platform::PicturesFolder() + QStringLiteral("/LMO");
}

FolderNameFault FolderNameFaultOf(const QString &name)
{
    if (name.isEmpty())
        return FolderNameFault::Empty;
    // "." would name the save root itself and ".." its parent.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return FolderNameFault::Dot;
    if (name.contains(QLatin1Char('/')))
        return FolderNameFault::Slash;
    if (name.contains(QChar(0)))
        return FolderNameFault::Nul;
    // The limit counts UTF-8 bytes, not characters: with NAME_MAX 255, 85 Chinese characters of
    // three bytes fit and 86 do not.
    if (name.toUtf8().size() > NAME_MAX)
        return FolderNameFault::TooLong;
    return FolderNameFault::None;
}

bool IsUsableSaveDirectory(const QString &path)
{
    return QDir::isAbsolutePath(path) && !path.contains(QChar(0)) && path.toUtf8().size() < PATH_MAX;
}

void EnsureSaveFolders(const QString &root, const QString &pictureFolder, const QString &recordFolder)
{
    QDir().mkpath(root + QLatin1Char('/') + pictureFolder + QLatin1Char('/'));
    QDir().mkpath(root + QLatin1Char('/') + recordFolder + QLatin1Char('/'));
}

} // namespace settings
