#pragma once

#include <QString>

// Where the web service keeps its files: all of them in the user's private folder.
namespace service {

QString PrivateFolder();                 // with a trailing "/"
QString TokenFilePath();                 // "service-token": the local programs' token
QString SavedOriginsFilePath();          // "service-origins": origins the user always allows
QString AuditLogFilePath();              // "service.log": which origin did what, and when
// The administrators' files "tervio/service.ini", one per folder of XDG_CONFIG_DIRS
// (default /etc/xdg), most important first.
QStringList AdministratorConfigFiles();

} // namespace service
