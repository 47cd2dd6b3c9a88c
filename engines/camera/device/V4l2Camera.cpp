/*
 * Captures pictures from a Video4Linux2 camera through memory-mapped buffers, with each device
 * call going through the V4l2Io object. Open checks the device, lists its sizes and configures a
 * format; Start maps and queues the buffers; each Read takes one filled buffer, makes a frame with
 * its own memory and hands the buffer back; Stop ends the stream and releases the buffers. Format
 * and size can change only while not streaming, because Configure refuses otherwise. Picture
 * properties go through V4L2 controls under a mutex of their own and do not depend on the
 * streaming state.
 */
#include "V4l2Camera.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/videodev2.h>

namespace {

// The V4L2 controls behind one property: the one holding its value and the one that hands it to
// the camera. The automatic control is a plain switch for white balance but a menu of modes for
// exposure, so the property methods treat exposure apart.
struct PropertyControls {
    uint32_t value;
    uint32_t automatic; // 0: none
};

// Indexed by property number; 0 is unused.
constexpr PropertyControls kPropertyControls[9] = {
    {0, 0},
    {V4L2_CID_BRIGHTNESS, 0},
    {V4L2_CID_CONTRAST, 0},
    {V4L2_CID_HUE, 0},
    {V4L2_CID_SATURATION, 0},
    {V4L2_CID_SHARPNESS, 0},
    {V4L2_CID_GAMMA, 0},
    {V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_AUTO_WHITE_BALANCE},
    {V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_EXPOSURE_AUTO},
};

// Sizes offered between the limits of a stepwise or continuous camera.
constexpr FrameSize kCommonSizes[] = {{320, 240},   {640, 480},   {800, 600},   {1024, 768},  {1280, 720},
                                      {1280, 960},  {1600, 1200}, {1920, 1080}, {2048, 1536}, {2592, 1944},
                                      {3264, 2448}, {3840, 2160}};

// Tells errors that mean the device or its descriptor is no longer usable from those after which
// reading can go on.
bool Gone(int error)
{
    return error == ENODEV || error == ENXIO || error == EBADF || error == ENOTTY;
}

} // namespace

// Gives null unless the device can capture and stream and accepts at least one of the formats
// handled here. YUYV is tried first, the compressed format when YUYV is absent or refused.
std::unique_ptr<V4l2Camera> V4l2Camera::Open(std::unique_ptr<V4l2Io> io)
{
    if (!io)
        return nullptr;
    v4l2_capability capability{};
    if (io->Ioctl(VIDIOC_QUERYCAP, &capability) != 0)
        return nullptr;
    // A driver may have several device nodes; device_caps describes the opened one, while
    // capabilities covers the whole device.
    const uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING))
        return nullptr;

    std::unique_ptr<V4l2Camera> camera(new V4l2Camera(std::move(io)));
    // The length is bounded by the field, so a name that fills it without a terminating zero is
    // not read past its end.
    camera->m_card.assign(reinterpret_cast<const char *>(capability.card),
                          strnlen(reinterpret_cast<const char *>(capability.card), sizeof capability.card));
    // The limit ends the loop even if a driver never reports the end of its list.
    for (uint32_t index = 0; index < 64; ++index) {
        v4l2_fmtdesc format{};
        format.index = index;
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (camera->m_io->Ioctl(VIDIOC_ENUM_FMT, &format) != 0)
            break;
        if (format.pixelformat == V4L2_PIX_FMT_MJPEG || format.pixelformat == V4L2_PIX_FMT_JPEG) {
            // Whichever of MJPEG and JPEG first yields sizes supplies both the size list and
            // m_compressedFourcc, so the two belong together.
            if (camera->m_mjpegSizes.empty())
                camera->m_mjpegSizes = camera->EnumerateSizes(format.pixelformat);
            if (!camera->m_mjpegSizes.empty() && camera->m_compressedFourcc == 0)
                camera->m_compressedFourcc = format.pixelformat;
        } else if (format.pixelformat == V4L2_PIX_FMT_YUYV) {
            camera->m_yuyvSizes = camera->EnumerateSizes(format.pixelformat);
        }
    }
    bool configured = false;
    // The lists are sorted by area, so back() is the largest size.
    if (!camera->m_yuyvSizes.empty())
        configured = camera->Configure(V4L2_PIX_FMT_YUYV, camera->m_yuyvSizes.back());
    if (!configured && !camera->m_mjpegSizes.empty())
        configured = camera->Configure(camera->m_compressedFourcc, camera->m_mjpegSizes.back());
    if (!configured)
        return nullptr;
    return camera;
}

V4l2Camera::~V4l2Camera()
{
    Stop();
}

// Returns the sizes for one format, smallest area first and without duplicates; callers rely on
// the last being the largest. A range is turned into its two ends plus the common sizes that lie
// on its grid. From 160x120 with steps of 32, 800x600 is offered (640 and 480 above the minimum),
// but 640x480 is not, since 360 is no multiple of 32.
std::vector<FrameSize> V4l2Camera::EnumerateSizes(uint32_t fourcc)
{
    std::vector<FrameSize> sizes;
    for (uint32_t index = 0; index < 256; ++index) {
        v4l2_frmsizeenum size{};
        size.index = index;
        size.pixel_format = fourcc;
        if (m_io->Ioctl(VIDIOC_ENUM_FRAMESIZES, &size) != 0)
            break;
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.push_back({int(size.discrete.width), int(size.discrete.height)});
            continue;
        }
        const auto &s = size.stepwise;
        // A step of 0 would make the remainder below divide by zero.
        const uint32_t stepW = std::max<uint32_t>(1, s.step_width);
        const uint32_t stepH = std::max<uint32_t>(1, s.step_height);
        sizes.push_back({int(s.min_width), int(s.min_height)});
        sizes.push_back({int(s.max_width), int(s.max_height)});
        for (const FrameSize &common : kCommonSizes) {
            const uint32_t w = uint32_t(common.width), h = uint32_t(common.height);
            if (w >= s.min_width && w <= s.max_width && h >= s.min_height && h <= s.max_height &&
                (w - s.min_width) % stepW == 0 && (h - s.min_height) % stepH == 0)
                sizes.push_back(common);
        }
        break; // a stepwise description is the only entry
    }
    // Also drops widths and heights too large for int, which turn negative in the casts above.
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(),
                               [](const FrameSize &s) { return s.width <= 0 || s.height <= 0 || s.width > 16384 || s.height > 16384; }),
                sizes.end());
    // Equal areas are ordered by width, so identical sizes end up side by side, which std::unique
    // needs.
    std::sort(sizes.begin(), sizes.end(), [](const FrameSize &a, const FrameSize &b) {
        const int64_t areaA = int64_t(a.width) * a.height, areaB = int64_t(b.width) * b.height;
        return areaA != areaB ? areaA < areaB : a.width < b.width;
    });
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

// Members change only once the driver has accepted the format, so a false return leaves them as
// they were. The driver itself may already have moved to something else by then, which is why
// SetSize configures the previous size again.
bool V4l2Camera::Configure(uint32_t fourcc, FrameSize size)
{
    if (m_streaming)
        return false;
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = uint32_t(size.width);
    format.fmt.pix.height = uint32_t(size.height);
    format.fmt.pix.pixelformat = fourcc;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (m_io->Ioctl(VIDIOC_S_FMT, &format) != 0)
        return false;
    // The driver may adjust the request; what it settled on is what arrives.
    if (format.fmt.pix.pixelformat != fourcc || format.fmt.pix.width == 0 || format.fmt.pix.height == 0)
        return false;
    m_fourcc = fourcc;
    m_current = {int(format.fmt.pix.width), int(format.fmt.pix.height)};
    // Lines may be padded beyond their pixels. YUYV takes two bytes per pixel, so 640 pixels need
    // at least 1280 bytes, and a smaller or zero value from the driver is raised to that.
    m_bytesPerLine = format.fmt.pix.bytesperline;
    if (fourcc == V4L2_PIX_FMT_YUYV && m_bytesPerLine < uint32_t(m_current.width) * 2)
        m_bytesPerLine = uint32_t(m_current.width) * 2;

    // Stays in force when the driver gives no usable interval. An interval of 1/30 s gives 30;
    // results outside 1 to 240 are ignored.
    m_frameRate = 15.0;
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (m_io->Ioctl(VIDIOC_G_PARM, &parameters) == 0) {
        const auto &t = parameters.parm.capture.timeperframe;
        if (t.numerator > 0 && t.denominator > 0) {
            const double fps = double(t.denominator) / t.numerator;
            if (fps >= 1.0 && fps <= 240.0)
                m_frameRate = fps;
        }
    }
    return true;
}

std::vector<FrameSize> V4l2Camera::Sizes() const
{
    return m_fourcc == V4L2_PIX_FMT_YUYV ? m_yuyvSizes : m_mjpegSizes;
}

// Accepts only sizes from the current format's list, and fails while streaming. The driver may
// still settle on a nearby size, so after true m_current is what counts.
bool V4l2Camera::SetSize(FrameSize size)
{
    const auto sizes = Sizes();
    if (std::find(sizes.begin(), sizes.end(), size) == sizes.end())
        return false;
    const FrameSize previous = m_current;
    if (Configure(m_fourcc, size))
        return true;
    Configure(m_fourcc, previous);
    return false;
}

// Asking for the format already in use succeeds even while streaming; a real change then fails in
// Configure.
bool V4l2Camera::SetMjpeg(bool on)
{
    const bool isMjpeg = m_fourcc != V4L2_PIX_FMT_YUYV;
    if (on == isMjpeg)
        return true;
    const std::vector<FrameSize> &target = on ? m_mjpegSizes : m_yuyvSizes;
    if (target.empty())
        return false;
    // Keep the size when the other format has it, otherwise take its largest.
    const FrameSize size =
        std::find(target.begin(), target.end(), m_current) != target.end() ? m_current : target.back();
    return Configure(on ? m_compressedFourcc : V4L2_PIX_FMT_YUYV, size);
}

// Buffers are mapped and queued before the stream is switched on, so the driver has somewhere to
// put the first pictures. A failure inside the loop or at STREAMON gives back what was mapped.
bool V4l2Camera::Start()
{
    if (m_streaming)
        return true;
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (m_io->Ioctl(VIDIOC_REQBUFS, &request) != 0 || request.count == 0)
        return false;
    // The driver may grant a different number than asked, so its count is used. Buffers are stored
    // in index order, and Read uses the driver's index directly in m_buffers.
    for (uint32_t i = 0; i < request.count && i < 32; ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (m_io->Ioctl(VIDIOC_QUERYBUF, &buffer) != 0) {
            ReleaseBuffers();
            return false;
        }
        Buffer mapped;
        mapped.length = buffer.length;
        mapped.address = m_io->Map(buffer.length, off_t(buffer.m.offset));
        if (!mapped.address) {
            ReleaseBuffers();
            return false;
        }
        m_buffers.push_back(mapped);
        if (m_io->Ioctl(VIDIOC_QBUF, &buffer) != 0) {
            ReleaseBuffers();
            return false;
        }
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (m_io->Ioctl(VIDIOC_STREAMON, &type) != 0) {
        ReleaseBuffers();
        return false;
    }
    m_streaming = true;
    return true;
}

// The stream is switched off before unmapping, so the driver is no longer filling the memory.
// Calling it when nothing runs does no harm.
void V4l2Camera::Stop()
{
    if (m_streaming) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        m_io->Ioctl(VIDIOC_STREAMOFF, &type);
        m_streaming = false;
    }
    ReleaseBuffers();
}

// Unmaps first, because a driver may refuse to free buffers that are still mapped. Asking for 0
// buffers then frees them; while they exist, a driver can refuse a new format as busy.
void V4l2Camera::ReleaseBuffers()
{
    for (const Buffer &buffer : m_buffers)
        m_io->Unmap(buffer.address, buffer.length);
    if (!m_buffers.empty()) {
        v4l2_requestbuffers request{};
        request.count = 0;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        m_io->Ioctl(VIDIOC_REQBUFS, &request);
    }
    m_buffers.clear();
}

// A true second value tells the caller to give up on the camera; an empty result means only that
// no picture came this time, so it can try again. Errors on a single picture do not end the
// stream.
FrameSource::ReadResult V4l2Camera::Read(int timeoutMs)
{
    if (!m_streaming)
        return {nullptr, true};
    const int ready = m_io->WaitReadable(timeoutMs);
    if (ready < 0)
        return {nullptr, true};
    if (ready == 0)
        return {};
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (m_io->Ioctl(VIDIOC_DQBUF, &buffer) != 0) {
        // Saved at once, before another call can overwrite errno.
        const int error = errno;
        if (error == EAGAIN || error == EIO)
            return {};
        // EINVAL here means the queue is not in a state to deliver, so waiting longer would not
        // help.
        return {nullptr, Gone(error) || error == EINVAL};
    }
    FramePtr frame;
    // A damaged or out-of-range buffer gives no frame but is still queued again below.
    if (buffer.index < m_buffers.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR)) {
        const Buffer &mapped = m_buffers[buffer.index];
        const size_t used = std::min<size_t>(buffer.bytesused, mapped.length);
        const auto *data = static_cast<const uint8_t *>(mapped.address);
        if (m_fourcc == V4L2_PIX_FMT_YUYV) {
            // The last line needs only its pixels, not its padding: 640x480 with 1344 bytes per
            // line needs 1344 * 479 + 1280 = 645056 bytes, not 645120.
            if (used >= size_t(m_bytesPerLine) * (m_current.height - 1) + size_t(m_current.width) * 2) {
                // Only a view of the driver's memory; cvtColor writes into rgb's own memory, so
                // the frame stays valid after the buffer is queued again.
                const cv::Mat yuyv(m_current.height, m_current.width, CV_8UC2, const_cast<uint8_t *>(data),
                                   m_bytesPerLine);
                cv::Mat rgb;
                cv::cvtColor(yuyv, rgb, cv::COLOR_YUV2RGB_YUYV);
                frame = Frame::FromRgb(rgb, ++m_sequence);
            }
        } else if (used > 4) {
            // Copied, because the driver will overwrite the buffer once it is back in the queue.
            auto jpeg = std::make_shared<const std::vector<uint8_t>>(data, data + used);
            frame = Frame::FromJpeg(std::move(jpeg), m_current.width, m_current.height, 1, ++m_sequence);
        }
    }
    // Each buffer taken must go back, or the driver runs out of places to write and pictures stop.
    // If the device vanished meanwhile, the frame already made is still delivered.
    if (m_io->Ioctl(VIDIOC_QBUF, &buffer) != 0 && Gone(errno))
        return {frame, true};
    return {frame, false};
}

// On success step is at least 1 and maximum is not below minimum; SetProperty depends on both for
// its division and its clamp.
bool V4l2Camera::QueryControl(uint32_t id, int &minimum, int &maximum, int &step, int &defaultValue)
{
    v4l2_queryctrl query{};
    query.id = id;
    if (m_io->Ioctl(VIDIOC_QUERYCTRL, &query) != 0 || (query.flags & V4L2_CTRL_FLAG_DISABLED))
        return false;
    minimum = query.minimum;
    maximum = query.maximum;
    step = std::max(1, query.step);
    defaultValue = query.default_value;
    return maximum >= minimum;
}

// Leaves value untouched on failure, which GetProperty uses to fall back to the default.
bool V4l2Camera::GetControl(uint32_t id, int &value)
{
    v4l2_control control{};
    control.id = id;
    if (m_io->Ioctl(VIDIOC_G_CTRL, &control) != 0)
        return false;
    value = control.value;
    return true;
}

bool V4l2Camera::SetControl(uint32_t id, int value)
{
    v4l2_control control{};
    control.id = id;
    control.value = value;
    return m_io->Ioctl(VIDIOC_S_CTRL, &control) == 0;
}

// The query picks what is returned: 0 the maximum, 1 the minimum, 2 the current value, 3 the
// default, 4 whether automatic is on (1 or 0). Failures and unsupported properties also give 0, so
// a caller cannot tell them from a real 0.
int V4l2Camera::GetProperty(int property, int query)
{
    if (property < 1 || property > 8 || query < 0 || query > 4)
        return 0;
    std::lock_guard lock(m_controlMutex);
    const PropertyControls &controls = kPropertyControls[property];
    if (query == 4) {
        int value = 0;
        if (!controls.automatic || !GetControl(controls.automatic, value))
            return 0;
        // Exposure modes are menu entries in which full automatic is 0 and manual is 1, so a test
        // for nonzero would give the wrong answer; every mode but manual counts as automatic.
        if (controls.automatic == V4L2_CID_EXPOSURE_AUTO)
            return value != V4L2_EXPOSURE_MANUAL ? 1 : 0;
        return value != 0 ? 1 : 0;
    }
    int minimum = 0, maximum = 0, step = 1, defaultValue = 0;
    if (!QueryControl(controls.value, minimum, maximum, step, defaultValue))
        return 0;
    switch (query) {
    case 0:
        return maximum;
    case 1:
        return minimum;
    case 3:
        return defaultValue;
    default: {
        int value = defaultValue;
        GetControl(controls.value, value);
        return value;
    }
    }
}

// Gives the automatic exposure mode this camera accepts, or -1 when it has none.
int V4l2Camera::AutomaticExposureMode()
{
    v4l2_queryctrl query{};
    query.id = V4L2_CID_EXPOSURE_AUTO;
    if (m_io->Ioctl(VIDIOC_QUERYCTRL, &query) != 0)
        return -1;
    // UVC cameras offer aperture priority (the camera chooses the exposure time);
    // others may offer full automatic.
    for (int mode : {int(V4L2_EXPOSURE_APERTURE_PRIORITY), int(V4L2_EXPOSURE_AUTO)}) {
        if (mode < query.minimum || mode > query.maximum)
            continue;
        v4l2_querymenu item{};
        item.id = V4L2_CID_EXPOSURE_AUTO;
        item.index = uint32_t(mode);
        // The range may have gaps, for instance 0 to 3 with only 1 and 3 present, so the entry
        // itself is asked for.
        if (m_io->Ioctl(VIDIOC_QUERYMENU, &item) == 0)
            return mode;
    }
    return -1;
}

// The mode is switched before the value is written, since a camera still in automatic mode would
// refuse a manual value.
void V4l2Camera::SetProperty(int property, int value, bool automatic)
{
    if (property < 1 || property > 8)
        return;
    std::lock_guard lock(m_controlMutex);
    const PropertyControls &controls = kPropertyControls[property];
    if (controls.automatic == V4L2_CID_EXPOSURE_AUTO) {
        const int mode = automatic ? AutomaticExposureMode() : int(V4L2_EXPOSURE_MANUAL);
        // Without an automatic mode the current one is left alone.
        if (mode >= 0)
            SetControl(controls.automatic, mode);
    } else if (controls.automatic) {
        SetControl(controls.automatic, automatic ? 1 : 0);
    }
    // In an automatic mode the camera owns the value (and refuses it).
    if (automatic && controls.automatic)
        return;
    int minimum = 0, maximum = 0, step = 1, defaultValue = 0;
    if (!QueryControl(controls.value, minimum, maximum, step, defaultValue))
        return;
    int clamped = std::clamp(value, minimum, maximum);
    // Rounds down to the control's grid, counted from its minimum. With 2800 to 6500 in steps of
    // 10, 4567 becomes 2800 + 176 * 10 = 4560. After the clamp the difference is not negative, so
    // the result stays within the range.
    clamped = minimum + (clamped - minimum) / step * step;
    SetControl(controls.value, clamped);
}
