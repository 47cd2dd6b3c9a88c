#pragma once

#include <QString>

namespace service {

// The record of who used the camera through the service: one line per action with the
// time (UTC), the origin ("local" for programs with the token), the action and its
// outcome. Never the data: no pictures, texts, card fields or tokens. The file is
// private (0600) and starts over, keeping one older file, once it passes a megabyte.
// Service thread.
class AuditLog
{
public:
    explicit AuditLog(const QString &path);

    void Record(const QString &origin, const QString &action, const QString &outcome);
    const QString &Path() const { return m_path; }

private:
    QString m_path;
};

} // namespace service
