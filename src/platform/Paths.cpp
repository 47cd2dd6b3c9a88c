#include "Paths.h"

#include "FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A fresh private folder for this run: mkdtemp makes it 0700 under a name nobody can
// guess, in the user's runtime folder when that one is sound, else in the system's
// temporary folder.
QString MakeRunFolder()
{
    QStringList bases;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && PrivateFolderProblem(runtime).isEmpty())
        bases << runtime;
    bases << QDir::tempPath();
    for (const QString &base : bases) {
        QByteArray pattern = QFile::encodeName(base + QStringLiteral("/tervio-XXXXXX"));
        if (::mkdtemp(pattern.data()))
            return QFile::decodeName(pattern);
    }
    // Nowhere to go: a place where nothing can be opened, so nothing is read or written.
    return QStringLiteral("/dev/null/tervio");
}

struct Fallbacks
{
    std::mutex mutex;
    QHash<QString, QString> byFolder; // untrusted folder -> the run folder used instead
};

Fallbacks &RunFallbacks()
{
    static Fallbacks fallbacks;
    return fallbacks;
}

} // namespace

QString PrivateFolderProblem(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Opened without following a link, then judged by what was opened, so the folder
    // checked is the folder whose rights are changed.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        struct stat st
        {
        };
        if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return QStringLiteral("is a symbolic link");
        if (errno == ENOTDIR)
            return QStringLiteral("is not a folder");
        return QStringLiteral("cannot be opened");
    }
    struct stat st
    {
    };
    QString problem;
    if (::fstat(fd, &st) != 0)
        problem = QStringLiteral("cannot be opened");
    else if (st.st_uid != ::geteuid())
        problem = QStringLiteral("belongs to another user");
    else if ((st.st_mode & 077) != 0 && (::fchmod(fd, S_IRWXU) != 0 || ::fstat(fd, &st) != 0 || (st.st_mode & 077) != 0))
        problem = QStringLiteral("cannot be made private");
    ::close(fd);
    return problem;
}

QString UserTempFolder()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = base + QStringLiteral("/tervio");
    QDir().mkpath(base);
    ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
    const QString problem = PrivateFolderProblem(folder);
    if (problem.isEmpty())
        return folder + QLatin1Char('/');

    Fallbacks &fallbacks = RunFallbacks();
    std::lock_guard lock(fallbacks.mutex);
    auto found = fallbacks.byFolder.constFind(folder);
    if (found == fallbacks.byFolder.constEnd()) {
        found = fallbacks.byFolder.insert(folder, MakeRunFolder());
        // The run's folder goes with the run, once the program ends normally.
        static std::once_flag cleanUp;
        std::call_once(cleanUp, [] {
            std::atexit([] {
                for (const QString &runFolder : RunFallbacks().byFolder)
                    DeleteFolderTree(runFolder);
            });
        });
        std::fprintf(stderr, "tervio: the private folder %s %s; using %s for this run\n",
                     QFile::encodeName(folder).constData(), problem.toUtf8().constData(),
                     QFile::encodeName(*found).constData());
    }
    return *found + QLatin1Char('/');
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
