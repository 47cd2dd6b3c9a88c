#pragma once

#include "CameraDevice.h"
#include "DeviceScanner.h"
#include "ZadidIrur.h"

#include <array>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FrameSource;

// The engine's process-wide camera state behind the C interface: the camera list given
// by the program, the devices found by the last scan, and the open devices by handle.
//
// Handles are numbers, never pointers: a stale or made-up handle finds nothing and the
// call does nothing. Closing a device stops its threads at once, even while another
// thread still holds it. Destroying the stack (when the library is unloaded) closes
// every device still open, so no thread outlives the code it runs.
//
// Shots (photographs taken off the UI thread) have handles of their own and live until
// ReleaseShot, whatever becomes of their device: a worker developing one is never cut
// off by the camera closing. Any thread; every member locks what it touches.
class CameraStack
{
public:
    static CameraStack &Instance();
    ~CameraStack();

    void Init();
    void UnInit();
    void AddCamera(UsbCameraId id);
    void Scan();

    // Camera 0 is the file source when TERVIO_CAMERA_SOURCE is set, and the cameras
    // found by the scan follow; otherwise index i is the i-th camera found. An index
    // without a camera gives a device that does nothing.
    TvDevice Create(int index, const TvWindow *window);
    // A device over a source made elsewhere (the engine's tests).
    TvDevice Adopt(std::unique_ptr<FrameSource> source, const TvWindow *window);
    void Close(TvDevice handle);
    std::shared_ptr<CameraDevice> Find(TvDevice handle) const;

    // A shot and the pictures developed from it. `use` is held while a thread develops
    // it or reads a picture's view, so two threads never change it at once.
    struct ShotEntry {
        CameraDevice::ShotFrame frame;
        std::mutex use;
        std::vector<cv::Mat> pictures;
        std::array<TvImage, 2> views{};
    };
    TvShot AddShot(CameraDevice::ShotFrame frame);
    std::shared_ptr<ShotEntry> FindShot(TvShot handle) const;
    void ReleaseShot(TvShot handle);

private:
    CameraStack() = default;
    void CloseAll();

    mutable std::mutex m_mutex;
    std::vector<UsbCameraId> m_listed;
    std::vector<VideoDeviceInfo> m_devices;
    bool m_scanned = false;
    std::map<TvDevice, std::shared_ptr<CameraDevice>> m_open;
    TvDevice m_nextHandle = 1;
    std::map<TvShot, std::shared_ptr<ShotEntry>> m_shots;
    TvShot m_nextShot = 1;
};
