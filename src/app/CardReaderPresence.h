#pragma once

#include <QString>

// True when a USB device arriving or leaving with this instance id concerns the
// identity card reader: its vendor part is 0400 or its product part is C35A (either is
// enough, so a reader that reports another product id still counts).
bool IsCardReaderNotification(const QString &instanceId);

// Whether the identity card command is offered: while the card reader is on the USB
// bus or the card feed folder (the stand-in for a reader) exists. Starts from what
// start-up detection found; USB notifications and the feed folder coming and going
// change it. Plain state kept by the main window, UI thread.
class CardReaderPresence
{
public:
    CardReaderPresence(bool usbReaderFound, bool feedExists) : m_usbReader(usbReaderFound), m_feed(feedExists) {}

    // Each returns true when the presence changed.
    bool OnUsbDeviceArrived(const QString &instanceId);
    bool OnUsbDeviceRemoved(const QString &instanceId);
    bool SetFeedExists(bool exists);

    bool IsPresent() const { return m_usbReader || m_feed; }

private:
    bool SetUsbReader(bool present);

    bool m_usbReader;
    bool m_feed;
};
