#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstring>

// What the file operations that call the system directly share.
namespace explorer {

// A path as the system takes it.
inline QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

// The system's text for an errno value.
inline QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A failure as it is listed to the user: the item's path and what went wrong with it.
inline QString ItemError(const QString &path, const QString &what)
{
    return QCoreApplication::translate("FileTransfer", "“%1”：%2").arg(path, what);
}

} // namespace explorer
