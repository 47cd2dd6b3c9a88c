/*
 * Opens cameras by index and keeps them in a map under numbers, so callers hold handles rather
 * than objects. Create picks a source (a file or a V4L2 node, scanning first if no scan has been
 * made) and passes it to Adopt, which wraps it in a device and issues the handle; Find looks a
 * handle up and Close takes it out. Shots follow the same pattern in a map of their own. One mutex
 * guards this state and is held just for the map and list work: scanning, opening and shutting
 * down run without it.
 */
#include "CameraStack.h"

#include "CameraDevice.h"
#include "FileSource.h"
#include "V4l2Camera.h"
#include "V4l2FileIo.h"

#include <cstdlib>

CameraStack &CameraStack::Instance()
{
    static CameraStack stack;
    return stack;
}

CameraStack::~CameraStack()
{
    CloseAll();
}

void CameraStack::CloseAll()
{
    std::map<TvDevice, std::shared_ptr<CameraDevice>> open;
    {
        std::lock_guard lock(m_mutex);
        open.swap(m_open);
    }
    // Each device stops and joins its threads here, outside the lock, even where a
    // worker still holds one.
    for (auto &entry : open)
        entry.second->Shutdown();
    open.clear();
}

void CameraStack::Init()
{
    std::lock_guard lock(m_mutex);
    m_listed.clear();
    m_devices.clear();
    m_scanned = false;
}

void CameraStack::UnInit()
{
    CloseAll();
    // Taken only after CloseAll has returned, because CloseAll locks the same non-recursive mutex
    // itself.
    std::lock_guard lock(m_mutex);
    m_listed.clear();
    m_devices.clear();
    m_scanned = false;
}

void CameraStack::AddCamera(UsbCameraId id)
{
    std::lock_guard lock(m_mutex);
    m_listed.push_back(id);
}

void CameraStack::Scan()
{
    // Listing opens device nodes, so it runs before the lock is taken and other calls are not held
    // up by it.
    std::vector<VideoDeviceInfo> found = DeviceScanner::ListCaptureDevices();
    std::lock_guard lock(m_mutex);
    m_devices = DeviceScanner::Order(found, m_listed);
    m_scanned = true;
}

TvDevice CameraStack::Create(int index, const TvWindow *window)
{
    const char *sourceVariable = std::getenv("TERVIO_CAMERA_SOURCE");
    const std::string sourcePath = sourceVariable ? sourceVariable : "";
    std::unique_ptr<FrameSource> source;
    int cameraIndex = index;
    if (!sourcePath.empty()) {
        if (index == 0)
            source = FileSource::Open(sourcePath);
        // With a file source set, index 1 means scanned camera 0. Index 0 becomes -1, so a file
        // that does not open is not replaced by a real camera.
        cameraIndex = index - 1;
    }
    if (!source && cameraIndex >= 0) {
        bool scanned;
        {
            std::lock_guard lock(m_mutex);
            scanned = m_scanned;
        }
        if (!scanned)
            Scan();
        std::string node;
        {
            std::lock_guard lock(m_mutex);
            if (cameraIndex < int(m_devices.size()))
                node = m_devices[size_t(cameraIndex)].node;
        }
        if (!node.empty())
            source = V4l2Camera::Open(V4l2FileIo::Open(node));
    }
    // The source may still be null here; a device is made and a handle given all the same.
    return Adopt(std::move(source), window);
}

void CameraStack::Close(TvDevice handle)
{
    std::shared_ptr<CameraDevice> device;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_open.find(handle);
        if (it == m_open.end())
            return;
        // Taken out under the lock, so when two threads close one handle just one of them gets to
        // Shutdown.
        device = std::move(it->second);
        m_open.erase(it);
    }
    device->Shutdown();
    device.reset();
}

TvDevice CameraStack::Adopt(std::unique_ptr<FrameSource> source, const TvWindow *window)
{
    auto device = std::make_shared<CameraDevice>(std::move(source), window);
    std::lock_guard lock(m_mutex);
    const TvDevice handle = m_nextHandle++;
    m_open[handle] = std::move(device);
    return handle;
}

TvShot CameraStack::AddShot(CameraDevice::ShotFrame frame)
{
    auto entry = std::make_shared<ShotEntry>();
    entry->frame = std::move(frame);
    std::lock_guard lock(m_mutex);
    const TvShot handle = m_nextShot++;
    m_shots[handle] = std::move(entry);
    return handle;
}

std::shared_ptr<CameraStack::ShotEntry> CameraStack::FindShot(TvShot handle) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_shots.find(handle);
    return it == m_shots.end() ? nullptr : it->second;
}

void CameraStack::ReleaseShot(TvShot handle)
{
    std::shared_ptr<ShotEntry> entry;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_shots.find(handle);
        if (it == m_shots.end())
            return;
        entry = std::move(it->second);
        m_shots.erase(it);
    }
    // Freed outside the lock. The host releases a shot once it has read its pictures.
}

std::shared_ptr<CameraDevice> CameraStack::Find(TvDevice handle) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_open.find(handle);
    return it == m_open.end() ? nullptr : it->second;
}
