#pragma once

#include <string>
#include <vector>

// One video capture device found on the machine.
struct VideoDeviceInfo {
    std::string node;  // /dev/videoN
    int number = 0;    // N
    int vendor = -1;   // USB vendor id, -1 when not a USB device
    int product = -1;  // USB product id
};

// An entry of the engine's camera list: a USB product and vendor id. The flag is
// kept with the entry; the order of the list is what counts.
struct UsbCameraId {
    int product = 0;
    int vendor = 0;
    int flag = 0;
};

// Finds the video capture devices (V4L2 nodes that can stream video; a camera's
// metadata node is left out) and orders them for the camera indices.
class DeviceScanner
{
public:
    // The capture devices, in node number order.
    static std::vector<VideoDeviceInfo> ListCaptureDevices();

    // The listed cameras first, in list order (two of the same model in node order),
    // then every other device in node order, so an ordinary webcam works too.
    static std::vector<VideoDeviceInfo> Order(const std::vector<VideoDeviceInfo> &devices,
                                              const std::vector<UsbCameraId> &listed);

    // A USB id file of sysfs ("0ac8\n") as a number; -1 when it is not one.
    static int ParseUsbId(const std::string &text);
};
