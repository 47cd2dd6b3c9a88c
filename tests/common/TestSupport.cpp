#include "TestSupport.h"

#include <QAccessible>
#include <QWidget>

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

QStringList testsupport::UnusableControls(QWidget *window)
{
    QStringList unusable;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window) || widget->isWindow())
            continue;
        const QByteArray className = widget->metaObject()->className();
        const bool ownControl = widget->inherits("CToolCellButton") || widget->inherits("CDSButton") ||
                                widget->inherits("CTabStrip");
        if (!ownControl && widget->focusPolicy() == Qt::NoFocus)
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        const QAccessible::Role role = iface ? iface->role() : QAccessible::NoRole;
        const QString name = iface ? iface->text(QAccessible::Name) : QString();
        const bool vague = role == QAccessible::NoRole || role == QAccessible::Client || role == QAccessible::Pane;
        if (name.trimmed().isEmpty() || vague)
            unusable << QStringLiteral("%1 %2 role %3 name \"%4\"")
                            .arg(QString::fromLatin1(className), widget->objectName())
                            .arg(int(role))
                            .arg(name);
    }
    return unusable;
}
