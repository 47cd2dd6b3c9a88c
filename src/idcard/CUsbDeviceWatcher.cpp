#include "CUsbDeviceWatcher.h"

#include "UdevUsbDeviceSource.h"

#include <QSocketNotifier>

#include <libudev.h>

#include <cstring>

CUsbDeviceWatcher::CUsbDeviceWatcher(QObject *parent) : QObject(parent) { }

CUsbDeviceWatcher::~CUsbDeviceWatcher()
{
    Stop();
}

bool CUsbDeviceWatcher::IsWatching() const
{
    return m_monitor != nullptr;
}

bool CUsbDeviceWatcher::Start()
{
    Stop();
    m_udev = udev_new();
    if (!m_udev)
        return false;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device") < 0
        || udev_monitor_enable_receiving(m_monitor) < 0) {
        Stop();
        return false;
    }
    const int fd = udev_monitor_get_fd(m_monitor);
    if (fd < 0) {
        Stop();
        return false;
    }
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    return true;
}

void CUsbDeviceWatcher::Stop()
{
    // Stop may be called from a slot of this watcher, inside the notifier's signal.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    m_monitor = nullptr;
    if (m_udev)
        udev_unref(m_udev);
    m_udev = nullptr;
}

void CUsbDeviceWatcher::OnReadable()
{
    // The socket is non-blocking: take every event that is waiting.
    while (m_monitor) {
        udev_device *device = udev_monitor_receive_device(m_monitor);
        if (!device)
            break;
        const char *action = udev_device_get_action(device);
        const bool arrived = action && std::strcmp(action, "add") == 0;
        const bool removed = action && std::strcmp(action, "remove") == 0;
        const QString instanceId = UdevUsbDeviceSource::InstanceIdOf(device);
        const QString path = UdevUsbDeviceSource::InterfacePathOf(device);
        udev_device_unref(device);
        if (instanceId.isEmpty())
            continue;
        // A slot may stop the watcher; the loop ends then.
        if (arrived)
            emit DeviceArrived(instanceId, path);
        else if (removed)
            emit DeviceRemoved(instanceId, path);
    }
}
