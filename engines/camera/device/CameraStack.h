#pragma once

#include "DeviceScanner.h"
#include "ZadidIrur.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CameraDevice;

// The engine's process-wide camera state behind the C interface: the camera list given
// by the program, the devices found by the last scan, and the open devices by handle.
//
// Handles are numbers, never pointers: a stale or made-up handle finds nothing and the
// call does nothing. Destroying the stack (when the library is unloaded) closes every
// device still open, so no thread outlives the code it runs.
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
    void Close(TvDevice handle);
    std::shared_ptr<CameraDevice> Find(TvDevice handle) const;

private:
    CameraStack() = default;
    void CloseAll();

    mutable std::mutex m_mutex;
    std::vector<UsbCameraId> m_listed;
    std::vector<VideoDeviceInfo> m_devices;
    bool m_scanned = false;
    std::map<TvDevice, std::shared_ptr<CameraDevice>> m_open;
    TvDevice m_nextHandle = 1;
};
