/*
 * Turns udev events into Qt signals. OpenMonitor prepares a filtered, receiving monitor, Start
 * takes it over and puts a socket notifier on its descriptor, and OnReadable drains the socket and
 * emits one signal for each device added or removed. The Monitor owns both udev handles and can
 * only be moved, so they are released once.
 */
#include "CUsbDeviceWatcher.h"

#include "UdevUsbDeviceSource.h"

#include <QSocketNotifier>

#include <libudev.h>

#include <cstring>
#include <utility>

CUsbDeviceWatcher::CUsbDeviceWatcher(QObject *parent) : QObject(parent) { }

CUsbDeviceWatcher::~CUsbDeviceWatcher()
{
    Stop();
}

bool CUsbDeviceWatcher::IsWatching() const
{
    return m_watched.IsOpen();
}

CUsbDeviceWatcher::Monitor::Monitor(Monitor &&other) noexcept
    : m_udev(std::exchange(other.m_udev, nullptr)), m_monitor(std::exchange(other.m_monitor, nullptr))
{
}

CUsbDeviceWatcher::Monitor &CUsbDeviceWatcher::Monitor::operator=(Monitor &&other) noexcept
{
    if (this != &other) {
        Close();
        m_udev = std::exchange(other.m_udev, nullptr);
        m_monitor = std::exchange(other.m_monitor, nullptr);
    }
    return *this;
}

CUsbDeviceWatcher::Monitor::~Monitor()
{
    Close();
}

void CUsbDeviceWatcher::Monitor::Close()
{
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    m_monitor = nullptr;
    if (m_udev)
        udev_unref(m_udev);
    m_udev = nullptr;
}

CUsbDeviceWatcher::Monitor CUsbDeviceWatcher::OpenMonitor()
{
    Monitor opened;
    opened.m_udev = udev_new();
    if (!opened.m_udev)
        return opened;
    opened.m_monitor = udev_monitor_new_from_netlink(opened.m_udev, "udev");
    // The filter goes in before receiving is enabled, so the socket does not queue events of other
    // subsystems. Any failure closes both handles, and the caller gets a monitor that is not open.
    if (!opened.m_monitor
        || udev_monitor_filter_add_match_subsystem_devtype(opened.m_monitor, "usb", "usb_device") < 0
        || udev_monitor_enable_receiving(opened.m_monitor) < 0 || udev_monitor_get_fd(opened.m_monitor) < 0)
        opened.Close();
    return opened;
}

bool CUsbDeviceWatcher::Start()
{
    return Start(OpenMonitor());
}

bool CUsbDeviceWatcher::Start(Monitor monitor)
{
    // An earlier watch ends first, even if the new monitor then proves not to be open.
    Stop();
    if (!monitor.IsOpen())
        return false;
    m_watched = std::move(monitor);
    const int fd = udev_monitor_get_fd(m_watched.m_monitor);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    return true;
}

void CUsbDeviceWatcher::Stop()
{
    // Stop may be called from a slot of this watcher, inside the notifier's signal.
    if (m_notifier) {
        // Deletion waits for the event loop, so the notifier is disabled at once; it must not go
        // on polling a descriptor that is closed below.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    m_watched.Close();
}

void CUsbDeviceWatcher::OnReadable()
{
    // The socket is non-blocking: take every event that is waiting.
    while (m_watched.IsOpen()) {
        udev_device *device = udev_monitor_receive_device(m_watched.m_monitor);
        if (!device)
            break;
        const char *action = udev_device_get_action(device);
        // Other actions, such as "change" or "bind", match neither flag and are dropped without a
        // signal.
        const bool arrived = action && std::strcmp(action, "add") == 0;
        const bool removed = action && std::strcmp(action, "remove") == 0;
        const QString instanceId = UdevUsbDeviceSource::InstanceIdOf(device);
        const QString path = UdevUsbDeviceSource::InterfacePathOf(device);
        // The action string belongs to the device, so it is compared before this release; the
        // signals use only the flags and the QString copies.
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
