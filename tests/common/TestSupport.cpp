#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace testsupport {

QString &SandboxRootRef();

QString SandboxRoot()
{
    return SandboxRootRef();
}

QString MakeTempFolder(const QString &hint)
{
    static std::atomic<int> counter{0};
    const QString path = SandboxRoot() + QStringLiteral("/work/") + hint + QString::number(counter++);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QString DataPath(const QString &name)
{
    return QString::fromLocal8Bit(qgetenv("TERVIO_TEST_DATA")) + QLatin1Char('/') + name;
}

QString BinFolder()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace testsupport
