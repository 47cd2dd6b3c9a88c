/*
 * Builds USB instance ids from the parts a device reports, and picks vendor and product ids back
 * out to recognise the card reader. MakeUsbInstanceId writes both keys ahead of the instance part
 * and ExtractUsbIdPart takes the first match, so text in a serial number does not displace them.
 * Building upper-cases the hex digits while reading lower-cases the whole id, so extracted parts
 * must be compared with lower-case constants.
 */
#include "UsbInstanceId.h"

namespace {

constexpr qsizetype kMaxInstancePart = 200;

// "400" -> "0400"; empty when not one to four hexadecimal digits.
QString NormaliseHexId(const QString &id)
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 4)
        return {};
    for (QChar c : trimmed)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return {};
    return trimmed.toUpper().rightJustified(4, QLatin1Char('0'));
}

QString SanitiseInstancePart(const QString &text)
{
    QString out;
    for (QChar c : text.trimmed().left(kMaxInstancePart)) {
        const bool printable = c.unicode() > 0x20 && c.unicode() < 0x7f && c != QLatin1Char('\\');
        out.append(printable ? c : QLatin1Char('_'));
    }
    return out;
}

} // namespace

QString ExtractUsbIdPart(const QString &instanceId, const QString &key)
{
    const QString id = instanceId.toLower();
    const qsizetype at = key.isEmpty() ? -1 : id.indexOf(key.toLower());
    // With the key at index 13 the digits are 17 to 20, and index 21 must exist too: an id that
    // ends right after the digits gives nothing.
    if (at < 0 || at + 8 >= id.size())
        return {};
    return id.mid(at + 4, 4);
}

bool IsCardReaderInstanceId(const QString &instanceId)
{
    return ExtractUsbIdPart(instanceId, QStringLiteral("pid")) == QLatin1String(kCardReaderProductId)
        && ExtractUsbIdPart(instanceId, QStringLiteral("vid")) == QLatin1String(kCardReaderVendorId);
}

QString MakeUsbInstanceId(
    const QString &vendorId, const QString &productId, const QString &serial, const QString &busPath)
{
    const QString vendor = NormaliseHexId(vendorId);
    const QString product = NormaliseHexId(productId);
    if (vendor.isEmpty() || product.isEmpty())
        return {};
    QString instance = SanitiseInstancePart(serial);
    // Sanitising replaces characters instead of dropping them, so only an empty or all-blank
    // serial falls through to the bus path.
    if (instance.isEmpty())
        instance = SanitiseInstancePart(busPath);
    if (instance.isEmpty())
        instance = QStringLiteral("0");
    return QStringLiteral("USB\\VID_") + vendor + QStringLiteral("&PID_") + product + QLatin1Char('\\') + instance;
}
