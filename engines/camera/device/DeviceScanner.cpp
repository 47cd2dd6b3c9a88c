/*
 * Lists the V4L2 nodes that can stream video and sorts them into camera index order.
 * ListCaptureDevices takes the names from sysfs, looks up their USB ids, then opens the nodes to
 * ask what they can do. Order touches no hardware and works on the list it is given. Nothing is
 * kept between calls, and a device that cannot be read is left out or keeps ids of -1 rather than
 * raising an error.
 */
#include "DeviceScanner.h"

#include "V4l2FileIo.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <linux/videodev2.h>

namespace {

std::string ReadSmallFile(const std::string &path)
{
    std::ifstream file(path);
    std::string text;
    std::getline(file, text);
    return text;
}

// Walks up from the device's sysfs folder to the USB device that holds it.
void ReadUsbIds(const std::string &sysDevice, int &vendor, int &product)
{
    char resolved[PATH_MAX];
    // The sysfs entry is a symbolic link, so it must be resolved first; only then does cutting off
    // path parts lead to the real parent devices.
    if (!realpath(sysDevice.c_str(), resolved))
        return;
    std::string folder = resolved;
    // The ids sit on the USB device, above the interface that the node belongs to. When four
    // folders give no valid pair, the caller's values stay as they were.
    for (int level = 0; level < 4 && folder.size() > 1; ++level) {
        const int v = DeviceScanner::ParseUsbId(ReadSmallFile(folder + "/idVendor"));
        const int p = DeviceScanner::ParseUsbId(ReadSmallFile(folder + "/idProduct"));
        if (v >= 0 && p >= 0) {
            vendor = v;
            product = p;
            return;
        }
        folder.erase(folder.find_last_of('/'));
    }
}

bool IsCaptureDevice(const std::string &node)
{
    auto io = V4l2FileIo::Open(node);
    if (!io)
        return false;
    v4l2_capability capability{};
    if (io->Ioctl(VIDIOC_QUERYCAP, &capability) != 0)
        return false;
    // `capabilities` covers the whole physical device and `device_caps` this node alone, which is
    // what tells a metadata node from the video one.
    const uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

} // namespace

int DeviceScanner::ParseUsbId(const std::string &text)
{
    size_t end = text.find_last_not_of(" \t\r\n");
    if (text.empty() || end == std::string::npos || end + 1 > 4)
        return -1;
    int value = 0;
    for (size_t i = 0; i <= end; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        // "0ac8" runs through 0, 10, 172 and 2760. With four digits at most the value cannot
        // overflow.
        value = value * 16 + digit;
    }
    return value;
}

std::vector<VideoDeviceInfo> DeviceScanner::ListCaptureDevices()
{
    std::vector<VideoDeviceInfo> devices;
    const std::string classFolder = "/sys/class/video4linux";
    if (DIR *dir = opendir(classFolder.c_str())) {
        while (dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // Takes video0 to video999; a bare "video" has no number to read.
            if (name.rfind("video", 0) != 0 || name.size() == 5 || name.size() > 8 ||
                name.find_first_not_of("0123456789", 5) != std::string::npos)
                continue;
            VideoDeviceInfo info;
            info.number = std::atoi(name.c_str() + 5);
            info.node = "/dev/" + name;
            ReadUsbIds(classFolder + "/" + name + "/device", info.vendor, info.product);
            devices.push_back(info);
        }
        closedir(dir);
    }
    std::sort(devices.begin(), devices.end(),
              [](const VideoDeviceInfo &a, const VideoDeviceInfo &b) { return a.number < b.number; });
    devices.erase(std::remove_if(devices.begin(), devices.end(),
                                 [](const VideoDeviceInfo &d) { return !IsCaptureDevice(d.node); }),
                  devices.end());
    return devices;
}

std::vector<VideoDeviceInfo> DeviceScanner::Order(const std::vector<VideoDeviceInfo> &devices,
                                                  const std::vector<UsbCameraId> &listed)
{
    std::vector<VideoDeviceInfo> sorted = devices;
    std::sort(sorted.begin(), sorted.end(),
              [](const VideoDeviceInfo &a, const VideoDeviceInfo &b) { return a.number < b.number; });
    // A device's place in the camera list; unlisted ones share the place after the last. With B
    // and A listed, nodes 0 (other), 1 (A) and 2 (B) come out as 2, 1, 0.
    auto rank = [&](const VideoDeviceInfo &d) {
        for (size_t i = 0; i < listed.size(); ++i)
            if (listed[i].vendor == d.vendor && listed[i].product == d.product)
                return i;
        return listed.size();
    };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const VideoDeviceInfo &a, const VideoDeviceInfo &b) { return rank(a) < rank(b); });
    return sorted;
}
