#pragma once

#include "FrameSource.h"
#include "V4l2Io.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A V4L2 video capture device: MJPEG or YUYV frames through memory-mapped buffers.
//
// It offers the distinct frame sizes of its current pixel format. It starts in YUYV
// when the camera has it (MJPEG is switched on by SetMjpeg), at the largest size of
// that format, so a photograph has the camera's full resolution unless a smaller one is
// chosen. MJPEG frames are kept compressed until someone needs their pixels; YUYV
// frames are converted to RGB as they arrive.
//
// The eight properties map to the standard controls: 1 brightness, 2 contrast, 3 hue,
// 4 saturation, 5 sharpness, 6 gamma, 7 white balance temperature (automatic: the
// automatic white balance control), 8 absolute exposure time (automatic: any exposure
// mode other than manual; switching it on picks the aperture priority mode that UVC
// cameras offer, or full automatic). A control the camera lacks answers 0 to every
// query, so minimum = maximum. Values are clamped to the control's range and step.
class V4l2Camera : public FrameSource
{
public:
    // Null when the device is not a streaming video capture device.
    static std::unique_ptr<V4l2Camera> Open(std::unique_ptr<V4l2Io> io);
    ~V4l2Camera() override;

    std::string Card() const { return m_card; }
    uint32_t PixelFormat() const { return m_fourcc; }

    std::vector<FrameSize> Sizes() const override;
    FrameSize CurrentSize() const override { return m_current; }
    bool SetSize(FrameSize size) override;
    bool IsMjpegSupported() const override { return !m_mjpegSizes.empty(); }
    bool SetMjpeg(bool on) override;
    double FrameRate() const override { return m_frameRate; }
    bool Start() override;
    void Stop() override;
    ReadResult Read(int timeoutMs) override;
    int GetProperty(int property, int query) override;
    void SetProperty(int property, int value, bool automatic) override;

    static constexpr int kBufferCount = 4;

private:
    explicit V4l2Camera(std::unique_ptr<V4l2Io> io) : m_io(std::move(io)) {}
    std::vector<FrameSize> EnumerateSizes(uint32_t fourcc);
    bool Configure(uint32_t fourcc, FrameSize size);
    void ReleaseBuffers();
    bool QueryControl(uint32_t id, int &minimum, int &maximum, int &step, int &defaultValue);
    bool GetControl(uint32_t id, int &value);
    bool SetControl(uint32_t id, int value);
    int AutomaticExposureMode();

    struct Buffer {
        void *address = nullptr;
        size_t length = 0;
    };

    std::unique_ptr<V4l2Io> m_io;
    std::string m_card;
    std::vector<FrameSize> m_mjpegSizes;
    std::vector<FrameSize> m_yuyvSizes;
    uint32_t m_fourcc = 0;
    uint32_t m_compressedFourcc = 0; // MJPEG (or JPEG) when the camera offers it
    FrameSize m_current;
    uint32_t m_bytesPerLine = 0;
    double m_frameRate = 15.0;
    std::vector<Buffer> m_buffers;
    bool m_streaming = false;
    uint64_t m_sequence = 0;
    std::mutex m_controlMutex; // control calls come from the UI thread while frames flow
};
