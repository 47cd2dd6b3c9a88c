#pragma once

#include <QByteArray>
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

} // namespace explorer
