#pragma once

#include "UsbDeviceSource.h"

struct udev_device;

// The present USB devices as udev enumerates them (subsystem "usb", device type
// "usb_device"). Any thread; each call opens its own udev context.
class UdevUsbDeviceSource : public UsbDeviceSource
{
public:
    std::vector<UsbDeviceInfo> PresentDevices() const override;

    // The instance id of a udev USB device, from the kernel's PRODUCT property (present
    // for arrivals and removals alike) or the idVendor/idProduct attributes, and the
    // serial number or the bus path. Empty when the ids cannot be read.
    static QString InstanceIdOf(udev_device *device);
    // The device node, or the sysfs path when it has none.
    static QString InterfacePathOf(udev_device *device);
};
