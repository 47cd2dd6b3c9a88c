/*
 * Moves the web service's switch and port between the settings file and ServiceSettings, and
 * starts a WebService from them when it is switched on.
 */
#include "ServiceSettings.h"

#include "settings/CIniFile.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcService)

namespace service {

ServiceSettings ReadServiceSettings(const settings::CIniFile &file)
{
    ServiceSettings values;
    // Any value other than 1 leaves the service off.
    values.enabled = file.ReadInt(kWebServiceKey, 0) == 1;
    const int port = file.ReadInt(kWebPortKey, kDefaultWebPort);
    // The range is tested on the int, before narrowing: 70000 would otherwise wrap to port 4464.
    values.port = port >= 1024 && port <= 65535 ? quint16(port) : kDefaultWebPort;
    return values;
}

void WriteServiceSettings(settings::CIniFile &file, const ServiceSettings &values)
{
    file.WriteInt(kWebServiceKey, values.enabled ? 1 : 0);
    file.WriteInt(kWebPortKey, values.port);
}

std::unique_ptr<WebService> StartConfiguredService(const settings::CIniFile &file, const ServiceParts &parts)
{
    const ServiceSettings values = ReadServiceSettings(file);
    if (!values.enabled)
        return nullptr;
    auto service = std::make_unique<WebService>(parts);
    if (!service->Listen(values.port)) {
        qCWarning(lcService) << "the web service stays off: port" << values.port << "is taken";
        return nullptr;
    }
    return service;
}

} // namespace service
