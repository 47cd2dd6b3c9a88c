#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace platform {

QString UserTempFolder()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = base + QStringLiteral("/tervio");
    QDir().mkpath(folder);
    // Card files and recognition results are personal: nobody else may look in.
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    return folder + QLatin1Char('/');
}

QString PicturesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QString DirectoryOfPath(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QString() : path.left(cut);
}

QString ProgramDirectory()
{
    static const QString dir = DirectoryOfPath(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    return dir;
}

QString UnusedPath(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return path;
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2; n < 10000; ++n) {
        const QString candidate = info.dir().filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        const QFileInfo there(candidate);
        if (!there.exists() && !there.isSymLink())
            return candidate;
    }
    return path;
}

QString EnsureExtension(const QString &path, const QString &extension)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && path.mid(dot + 1).compare(extension, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + extension;
}

} // namespace platform
