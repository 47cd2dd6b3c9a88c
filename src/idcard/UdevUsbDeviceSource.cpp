/*
 * Lists the USB devices present now and derives an id and a path for each from udev.
 * PresentDevices scans, opens each entry found and passes it to InterfacePathOf and InstanceIdOf,
 * which can also be called alone with a device the caller holds. The udev objects opened here are
 * released before the list is returned.
 */
#include "UdevUsbDeviceSource.h"

#include "UsbInstanceId.h"

#include <QStringList>

#include <libudev.h>

namespace {

QString Text(const char *value)
{
    // udev returns null for a property or attribute that is absent; here that becomes an empty
    // string.
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace

QString UdevUsbDeviceSource::InstanceIdOf(udev_device *device)
{
    if (!device)
        return {};
    QString vendor;
    QString product;
    // PRODUCT is "vendor/product/release" in hexadecimal without leading zeros.
    const QStringList parts = Text(udev_device_get_property_value(device, "PRODUCT")).split(QLatin1Char('/'));
    // "1a2b/3c4/100" gives vendor 1a2b and product 3c4. An absent PRODUCT splits into one empty
    // part, so the attributes are read instead.
    if (parts.size() >= 2) {
        vendor = parts.at(0);
        product = parts.at(1);
    } else {
        vendor = Text(udev_device_get_sysattr_value(device, "idVendor"));
        product = Text(udev_device_get_sysattr_value(device, "idProduct"));
    }
    QString serial = Text(udev_device_get_property_value(device, "ID_SERIAL_SHORT"));
    if (serial.isEmpty())
        serial = Text(udev_device_get_sysattr_value(device, "serial"));
    return MakeUsbInstanceId(vendor, product, serial, Text(udev_device_get_sysname(device)));
}

QString UdevUsbDeviceSource::InterfacePathOf(udev_device *device)
{
    const char *node = udev_device_get_devnode(device);
    return Text(node ? node : udev_device_get_syspath(device));
}

std::vector<UsbDeviceInfo> UdevUsbDeviceSource::PresentDevices() const
{
    std::vector<UsbDeviceInfo> devices;
    udev *context = udev_new();
    if (!context)
        return devices;
    udev_enumerate *enumerate = udev_enumerate_new(context);
    if (enumerate) {
        udev_enumerate_add_match_subsystem(enumerate, "usb");
        udev_enumerate_add_match_property(enumerate, "DEVTYPE", "usb_device");
        udev_enumerate_scan_devices(enumerate);
        udev_list_entry *entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
        {
            udev_device *device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            // A device unplugged between the scan and this call can no longer be opened, and is
            // passed over.
            if (!device)
                continue;
            UsbDeviceInfo info {InterfacePathOf(device), InstanceIdOf(device)};
            if (!info.instanceId.isEmpty())
                devices.push_back(std::move(info));
            // The strings in info are copies, so they outlive the device.
            udev_device_unref(device);
        }
        udev_enumerate_unref(enumerate);
    }
    udev_unref(context);
    return devices;
}
