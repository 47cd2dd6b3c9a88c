#include "idcard/CIdCardReader.h"
#include "idcard/CUsbDeviceWatcher.h"
#include "idcard/UdevUsbDeviceSource.h"
#include "idcard/UsbInstanceId.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class ListSource : public UsbDeviceSource
{
public:
    explicit ListSource(std::vector<QString> ids)
    {
        for (const QString &id : ids)
            m_devices.push_back({QStringLiteral("/dev/bus/usb/001/00") + QString::number(m_devices.size()), id});
    }
    std::vector<UsbDeviceInfo> PresentDevices() const override { return m_devices; }

private:
    std::vector<UsbDeviceInfo> m_devices;
};

} // namespace

TEST(ExtractUsbIdPart, KeysAndBoundaries)
{
    struct Row
    {
        QString id, key, expected;
    };
    const Row rows[] = {
        {QStringLiteral("USB\\VID_0400&PID_C35A\\6&1A2B3C4D&0&2"), QStringLiteral("pid"), QStringLiteral("c35a")},
        {QStringLiteral("USB\\VID_0400&PID_C35A\\6&1A2B3C4D&0&2"), QStringLiteral("vid"), QStringLiteral("0400")},
        {QStringLiteral("usb\\vid_0400&pid_c35a\\6&1a2b3c4d&0&2"), QStringLiteral("pid"), QStringLiteral("c35a")},
        {QStringLiteral("USB\\VID_0400&PID_C35A\\6&1A2B3C4D&0&2"), QStringLiteral("PID"), QStringLiteral("c35a")},
        // Ends right after the product digits: i + 8 equals the length.
        {QStringLiteral("usb\\vid_0400&pid_c35a"), QStringLiteral("pid"), QString()},
        {QStringLiteral("usb\\vid_0400&pid_c35a"), QStringLiteral("vid"), QStringLiteral("0400")},
        // One more character is enough.
        {QStringLiteral("usb\\vid_0400&pid_c35a\\"), QStringLiteral("pid"), QStringLiteral("c35a")},
        {QStringLiteral("usb\\vid_0400"), QStringLiteral("pid"), QString()},
        {QString(), QStringLiteral("pid"), QString()},
        {QStringLiteral("USB\\VID_0400&PID_C35A\\X"), QString(), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE((row.id + QLatin1Char(' ') + row.key).toStdString());
        EXPECT_EQ(ExtractUsbIdPart(row.id, row.key), row.expected);
    }
}

TEST(DetectReader, OnFedDeviceLists)
{
    const QString mouse = QStringLiteral("USB\\VID_046D&PID_C077\\5&2C3A1B&0&1");
    struct Row
    {
        const char *what;
        std::vector<QString> ids;
        bool found;
    };
    const Row rows[] = {
        {"the reader", {QStringLiteral("USB\\VID_0400&PID_C35A\\6&1A2B3C4D&0&2")}, true},
        {"the reader in lower case", {QStringLiteral("usb\\vid_0400&pid_c35a\\6&1a2b3c4d&0&2")}, true},
        {"the reader after other devices", {mouse, mouse, QStringLiteral("USB\\VID_0400&PID_C35A\\SN1")}, true},
        {"id ending right after the product digits", {QStringLiteral("usb\\vid_0400&pid_c35a")}, false},
        {"right vendor, other product", {QStringLiteral("USB\\VID_0400&PID_C35B\\1")}, false},
        {"right product, other vendor", {QStringLiteral("USB\\VID_0401&PID_C35A\\1")}, false},
        {"vendor and product swapped", {QStringLiteral("USB\\VID_C35A&PID_0400\\1")}, false},
        {"no devices", {}, false},
        {"empty id", {QString()}, false},
    };
    CIdCardReader reader;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The same reader object each time: a miss must clear an earlier hit.
        reader.DetectReader(ListSource({QStringLiteral("USB\\VID_0400&PID_C35A\\OLD")}));
        EXPECT_EQ(reader.DetectReader(ListSource(row.ids)), row.found);
        EXPECT_EQ(reader.ReaderFound(), row.found);
    }
}

TEST(MakeUsbInstanceId, FormsIdsThatDetectionUnderstands)
{
    struct Row
    {
        const char *what;
        QString vendor, product, serial, busPath, expected;
        bool isReader;
    };
    const Row rows[] = {
        {"serial number", QStringLiteral("0400"), QStringLiteral("c35a"), QStringLiteral("A1B2"),
            QStringLiteral("1-1.2"), QStringLiteral("USB\\VID_0400&PID_C35A\\A1B2"), true},
        {"bus path without a serial", QStringLiteral("400"), QStringLiteral("c35a"), QString(), QStringLiteral("1-1.2"),
            QStringLiteral("USB\\VID_0400&PID_C35A\\1-1.2"), true},
        {"separators and spaces in a serial", QStringLiteral("046d"), QStringLiteral("c077"),
            QStringLiteral("a\\b c\u00e9"), QStringLiteral("2-1"), QStringLiteral("USB\\VID_046D&PID_C077\\a_b_c_"),
            false},
        {"a serial posing as the reader", QStringLiteral("0400"), QStringLiteral("1234"), QStringLiteral("\\PID_C35A"),
            QStringLiteral("2-1"), QStringLiteral("USB\\VID_0400&PID_1234\\_PID_C35A"), false},
        {"vendor not hexadecimal", QStringLiteral("04g0"), QStringLiteral("c35a"), QString(), QStringLiteral("1-1"),
            QString(), false},
        {"product too long", QStringLiteral("0400"), QStringLiteral("c35a0"), QString(), QStringLiteral("1-1"),
            QString(), false},
        {"vendor missing", QString(), QStringLiteral("c35a"), QString(), QStringLiteral("1-1"), QString(), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString id = MakeUsbInstanceId(row.vendor, row.product, row.serial, row.busPath);
        EXPECT_EQ(id, row.expected);
        EXPECT_EQ(IsCardReaderInstanceId(id), row.isReader);
    }
    EXPECT_EQ(MakeUsbInstanceId(QStringLiteral("1"), QStringLiteral("2"), QString(500, u'x'), QString()).size(),
        QStringLiteral("USB\\VID_0001&PID_0002\\").size() + 200);
}

TEST(UdevUsbDeviceSource, ListsOnlyWellFormedIds)
{
    // Whatever this machine has plugged in (possibly nothing): every id is well formed.
    for (const UsbDeviceInfo &device : UdevUsbDeviceSource().PresentDevices()) {
        SCOPED_TRACE(device.instanceId.toStdString());
        EXPECT_TRUE(device.instanceId.startsWith(QStringLiteral("USB\\VID_")));
        EXPECT_EQ(ExtractUsbIdPart(device.instanceId, QStringLiteral("vid")).size(), 4);
        EXPECT_EQ(ExtractUsbIdPart(device.instanceId, QStringLiteral("pid")).size(), 4);
    }
}

TEST(CUsbDeviceWatcher, StartsAndStopsCleanly)
{
    CUsbDeviceWatcher watcher;
    const bool started = watcher.Start();
    EXPECT_EQ(watcher.IsWatching(), started);
    watcher.Stop();
    EXPECT_FALSE(watcher.IsWatching());
    watcher.Stop();
}

TEST(CUsbDeviceWatcher, TakesAMonitorOpenedOnAnotherThread)
{
    CUsbDeviceWatcher::Monitor opened;
    std::thread([&opened] { opened = CUsbDeviceWatcher::OpenMonitor(); }).join();
    const bool reachable = opened.IsOpen();
    CUsbDeviceWatcher watcher;
    EXPECT_EQ(watcher.Start(std::move(opened)), reachable);
    EXPECT_EQ(watcher.IsWatching(), reachable);
    EXPECT_FALSE(opened.IsOpen()); // taken over, closed with the watcher

    // A monitor that is not open starts nothing and stops what was watched.
    EXPECT_FALSE(watcher.Start(CUsbDeviceWatcher::Monitor()));
    EXPECT_FALSE(watcher.IsWatching());
}
