/*
 * Folds the USB reader flag and the feed folder flag into one presence, and reports a change only
 * when that combined result flips.
 */
#include "CardReaderPresence.h"

#include "idcard/UsbInstanceId.h"

bool IsCardReaderNotification(const QString &instanceId)
{
    return ExtractUsbIdPart(instanceId, QStringLiteral("vid")) == QLatin1String(kCardReaderVendorId)
        || ExtractUsbIdPart(instanceId, QStringLiteral("pid")) == QLatin1String(kCardReaderProductId);
}

bool CardReaderPresence::OnUsbDeviceArrived(const QString &instanceId)
{
    return IsCardReaderNotification(instanceId) && SetUsbReader(true);
}

bool CardReaderPresence::OnUsbDeviceRemoved(const QString &instanceId)
{
    return IsCardReaderNotification(instanceId) && SetUsbReader(false);
}

bool CardReaderPresence::SetUsbReader(bool present)
{
    // With the feed folder present, unplugging the reader clears m_usbReader yet returns false,
    // because IsPresent() was true and stays true.
    const bool before = IsPresent();
    m_usbReader = present;
    return IsPresent() != before;
}

bool CardReaderPresence::SetFeedExists(bool exists)
{
    const bool before = IsPresent();
    m_feed = exists;
    return IsPresent() != before;
}
