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
    explicit CUsbDeviceWatcher(QObject *parent = nullptr);
    ~CUsbDeviceWatcher() override;

    // Starts watching; false when udev cannot be reached (then nothing is reported).
    bool Start();
    void Stop();
    bool IsWatching() const;

signals:
    void DeviceArrived(const QString &instanceId, const QString &interfacePath);
    void DeviceRemoved(const QString &instanceId, const QString &interfacePath);

private:
    void OnReadable();

    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    QSocketNotifier *m_notifier = nullptr; // child of this watcher
};
