#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// Watches USB devices coming and going (a udev monitor on a socket notifier) and
// reports each one's instance id, so the main window can show or hide the identity
// card command. Owned by its parent on the UI thread; signals are emitted there. A slot
// may call Stop(); to delete the watcher from a slot use deleteLater().
class CUsbDeviceWatcher : public QObject
{
    Q_OBJECT
public:
    // A udev monitor already receiving but not yet watched. Opening one takes a few
    // milliseconds (udev's configuration, a netlink socket), so it may be done on any
    // thread and handed to Start() on the UI thread; events that come in between wait
    // in its socket. Closed by its destructor unless a watcher took it.
    class Monitor
    {
    public:
        Monitor() = default;
        Monitor(Monitor &&other) noexcept;
        Monitor &operator=(Monitor &&other) noexcept;
        ~Monitor();
        bool IsOpen() const { return m_monitor != nullptr; }

    private:
        friend class CUsbDeviceWatcher;
        void Close();
        udev *m_udev = nullptr;
        udev_monitor *m_monitor = nullptr;
    };
    // Any thread. Not open when udev cannot be reached.
    static Monitor OpenMonitor();

    explicit CUsbDeviceWatcher(QObject *parent = nullptr);
    ~CUsbDeviceWatcher() override;

    // Starts watching; false when udev cannot be reached (then nothing is reported).
    bool Start();
    // Starts watching an opened monitor; false when it is not open.
    bool Start(Monitor monitor);
    void Stop();
    bool IsWatching() const;

signals:
    void DeviceArrived(const QString &instanceId, const QString &interfacePath);
    void DeviceRemoved(const QString &instanceId, const QString &interfacePath);

private:
    void OnReadable();

    Monitor m_watched;
    QSocketNotifier *m_notifier = nullptr; // child of this watcher
};
