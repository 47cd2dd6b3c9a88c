#pragma once

#include "WebService.h"

#include <QString>

#include <memory>

namespace settings {
class CIniFile;
}

namespace service {

// The service's keys in the settings file (section QLTX).
inline const QString kWebServiceKey = QStringLiteral("WEBSERVICE"); // 0 off (the default), 1 on
inline const QString kWebPortKey = QStringLiteral("WEBPORT");
constexpr quint16 kDefaultWebPort = 17395;

struct ServiceSettings
{
    bool enabled = false;
    quint16 port = kDefaultWebPort;
};

// Reads the keys; a port outside 1024..65535 is the default port.
ServiceSettings ReadServiceSettings(const settings::CIniFile &file);
void WriteServiceSettings(settings::CIniFile &file, const ServiceSettings &values);

// The service as the settings say: null when it is off or its port cannot be had (then
// a warning says why). The caller owns it and keeps the parts alive longer.
std::unique_ptr<WebService> StartConfiguredService(const settings::CIniFile &file, const ServiceParts &parts);

} // namespace service
