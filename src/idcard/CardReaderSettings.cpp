/*
 * Builds the card reader's settings from the store, leaving libraryPath empty.
 */
#include "CardReaderSettings.h"

#include "settings/CIniFile.h"

#include <cstdint>

namespace {

int32_t ReadFixedValue(const settings::CIniFile &ini, const QString &key, int32_t defaultValue)
{
    bool ok = false;
    // Parsing in 64 bits lets the range check work: 0xFFFFFFFF becomes 4294967295, above
    // INT32_MAX, and gives the default, not -1.
    const qlonglong value = ini.ReadString(key, QString()).trimmed().toLongLong(&ok, 0);
    if (!ok || value < INT32_MIN || value > INT32_MAX)
        return defaultValue;
    return static_cast<int32_t>(value);
}

} // namespace

CardReaderSettings ReadCardReaderSettings(const settings::CIniFile &ini)
{
    CardReaderSettings settings;
    settings.fixed1 = ReadFixedValue(ini, kCardReaderFixed1Key, RDCARD_DEFAULT_FIXED1);
    settings.fixed2 = ReadFixedValue(ini, kCardReaderFixed2Key, RDCARD_DEFAULT_FIXED2);
    return settings;
}
