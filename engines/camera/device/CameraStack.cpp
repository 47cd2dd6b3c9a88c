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
    open.clear(); // each device stops and joins its threads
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
    auto device = std::make_shared<CameraDevice>(std::move(source), window);
    std::lock_guard lock(m_mutex);
    const TvDevice handle = m_nextHandle++;
    m_open[handle] = std::move(device);
    return handle;
}

void CameraStack::Close(TvDevice handle)
{
    std::shared_ptr<CameraDevice> device;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_open.find(handle);
        if (it == m_open.end())
            return;
        device = std::move(it->second);
        m_open.erase(it);
    }
    device.reset();
}

std::shared_ptr<CameraDevice> CameraStack::Find(TvDevice handle) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_open.find(handle);
    return it == m_open.end() ? nullptr : it->second;
}
