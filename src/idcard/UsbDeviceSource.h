#pragma once

#include <QString>

#include <vector>

// One present USB device as detection sees it.
struct UsbDeviceInfo
{
    QString interfacePath; // where the device can be opened (e.g. /dev/bus/usb/001/004)
    QString instanceId; // USB\VID_xxxx&PID_xxxx\<serial or bus path>
};

// The list of present USB devices. The program enumerates them through udev; tests
// hand in lists of their own.
class UsbDeviceSource
{
public:
    virtual ~UsbDeviceSource() = default;
    // Devices whose details cannot be read are left out.
    virtual std::vector<UsbDeviceInfo> PresentDevices() const = 0;
};
