#include "SettingsPaths.h"

#include "platform/Paths.h"

#include <QDir>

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

void EnsureSaveFolders(const QString &root, const QString &pictureFolder, const QString &recordFolder)
{
    QDir().mkpath(root + QLatin1Char('/') + pictureFolder + QLatin1Char('/'));
    QDir().mkpath(root + QLatin1Char('/') + recordFolder + QLatin1Char('/'));
}

} // namespace settings
