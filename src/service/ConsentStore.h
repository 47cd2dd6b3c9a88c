#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace service {

// What the user answered when a web page first asked for the camera.
enum class OriginDecision { AllowOnce, AllowAlways, Refuse };

// Where an origin stands right now.
enum class OriginStanding {
    Allowed,  // by the administrators' list, always by the user, or once in this run
    Refused,  // by the user, for this run of the program
    Unknown,  // never asked: the user must be asked
    Asking,   // the question is on the screen
};

// Which web origins may use the service. Three sources: the administrators' list
// (tervio/service.ini in XDG_CONFIG_DIRS, section [Service], key AllowedOrigins,
// origins separated by spaces), the origins the user always allows (kept in a private
// file, listed and removed by the options dialog), and the answers of this run (allow
// once, refuse). Origins are compared in their canonical spelling, exactly.
// Service thread.
class ConsentStore
{
public:
    // savedPath: the user's file of always-allowed origins; administratorFiles: the
    // service.ini files to read, most important first (missing ones are skipped).
    ConsentStore(const QString &savedPath, const QStringList &administratorFiles);

    OriginStanding Standing(const QString &origin) const;
    // Marks the origin as being asked about; false when it is not Unknown (so the user
    // is asked once, however many requests the page sends meanwhile).
    bool BeginAsking(const QString &origin);
    // The user's answer. AllowAlways is written to the saved file at once.
    void Decide(const QString &origin, OriginDecision decision);

    QStringList SavedOrigins() const;
    QStringList AdministratorOrigins() const;
    // Removes an always-allowed origin (the options dialog's remove button).
    void RemoveSaved(const QString &origin);

    // The AllowedOrigins of one service.ini file, canonical, invalid entries left out.
    static QStringList ReadAdministratorFile(const QString &path);

private:
    bool Save() const;

    QString m_savedPath;
    QSet<QString> m_administrator;
    QStringList m_saved;
    QSet<QString> m_allowedOnce;
    QSet<QString> m_refused;
    QSet<QString> m_asking;
};

} // namespace service
