#include "ServicePaths.h"

#include "platform/Paths.h"

#include <QDir>
#include <QStringList>

namespace service {

QString PrivateFolder()
{
    // The one call into the platform's private folder: every file of the service hangs off it.
    return platform::UserTempFolder();
}

QString TokenFilePath() { return PrivateFolder() + QStringLiteral("service-token"); }
QString SavedOriginsFilePath() { return PrivateFolder() + QStringLiteral("service-origins"); }
QString AuditLogFilePath() { return PrivateFolder() + QStringLiteral("service.log"); }

QStringList AdministratorConfigFiles()
{
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    QStringList files;
    for (const QString &dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            files << QDir::cleanPath(dir) + QStringLiteral("/tervio/service.ini");
    return files;
}

} // namespace service
