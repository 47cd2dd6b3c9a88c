/*
 * Plays a V4L2 camera in memory, built from a text description of its formats and controls. Calls
 * follow the order a real driver expects: set a format, request buffers, query and map them, queue
 * them, start streaming, then wait, dequeue and queue again. Requests out of that order fail with
 * an errno value, as the kernel's would. Frames are made when a buffer is dequeued, so no thread
 * or timer is involved. One mutex guards the state, which lets a test unplug the camera or read
 * its state while another thread captures.
 */
#include "FakeV4l2Io.h"

#include "Frame.h"

#include <opencv2/core.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <linux/videodev2.h>
#include <sstream>

namespace {

// Gives each buffer its own mapping offset: buffer 2 gets 0x200000, and Map divides by the unit to
// get 2 back. The offset is only a label, so a buffer may be larger than the unit.
constexpr off_t kOffsetUnit = 0x100000;

// The control names a description may use.
const std::map<std::string, uint32_t> kControlIds = {
    {"brightness", V4L2_CID_BRIGHTNESS},
    {"contrast", V4L2_CID_CONTRAST},
    {"hue", V4L2_CID_HUE},
    {"saturation", V4L2_CID_SATURATION},
    {"sharpness", V4L2_CID_SHARPNESS},
    {"gamma", V4L2_CID_GAMMA},
    {"white_balance_automatic", V4L2_CID_AUTO_WHITE_BALANCE},
    {"white_balance_temperature", V4L2_CID_WHITE_BALANCE_TEMPERATURE},
    {"auto_exposure", V4L2_CID_EXPOSURE_AUTO},
    {"exposure_time_absolute", V4L2_CID_EXPOSURE_ABSOLUTE},
};

// A name that is not exactly four characters gives 0.
uint32_t FourCc(const std::string &text)
{
    if (text.size() != 4)
        return 0;
    return v4l2_fourcc(text[0], text[1], text[2], text[3]);
}

// Fails the way a system call does, with the reason in errno and -1 as the result.
int Fail(int error)
{
    errno = error;
    return -1;
}

} // namespace

// A file that can't be opened gives an empty text, which the constructor turns into a camera with
// no formats.
std::string FakeV4l2Io::ReadDescription(const std::string &path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Reads one entry per line, led by its keyword, as in "format YUYV 640x480 1280x720" or "control
// brightness int 0 255 1 128 128". Blank lines, lines starting with # and unknown keywords are
// passed over.
FakeV4l2Io::FakeV4l2Io(const std::string &description)
{
    m_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    std::istringstream lines(description);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key.empty() || key[0] == '#')
            continue;
        if (key == "card") {
            // The rest of the line is taken whole, so a card name may contain spaces.
            std::getline(words >> std::ws, m_card);
        } else if (key == "fps") {
            words >> m_fps;
        } else if (key == "format") {
            std::string name, size;
            words >> name;
            std::vector<std::pair<int, int>> sizes;
            while (words >> size) {
                int w = 0, h = 0;
                // A word that is not two numbers joined by an x is dropped and the other sizes
                // stay. Their order matters, since the first is the fallback in VIDIOC_S_FMT.
                if (std::sscanf(size.c_str(), "%dx%d", &w, &h) == 2)
                    sizes.emplace_back(w, h);
            }
            m_formats.emplace_back(FourCc(name), sizes);
        } else if (key == "control") {
            std::string name, type, extra;
            Control control;
            words >> name >> type >> control.minimum >> control.maximum >> control.step >> control.defaultValue >>
                control.value;
            auto id = kControlIds.find(name);
            // An unknown control name stops the reading here, before m_valid is set from the
            // formats.
            if (id == kControlIds.end())
                return;
            control.id = id->second;
            control.type = type == "bool" ? V4L2_CTRL_TYPE_BOOLEAN
                                          : (type == "menu" ? V4L2_CTRL_TYPE_MENU : V4L2_CTRL_TYPE_INTEGER);
            // The values a menu accepts, which may have gaps: "menu=1,3" gives 1 and 3, and 2 is
            // then refused. A menu control without this list accepts no value.
            if (words >> extra && extra.rfind("menu=", 0) == 0) {
                std::istringstream items(extra.substr(5));
                std::string item;
                while (std::getline(items, item, ','))
                    control.menu.push_back(std::stoi(item));
            }
            // Keyed by id, so a repeated control replaces the earlier one.
            m_controls[control.id] = control;
        }
    }
    m_valid = !m_formats.empty();
}

// From here on Ioctl fails with ENODEV and WaitReadable with -1. Unmap keeps working, so the user
// can still give its buffers back.
void FakeV4l2Io::Unplug()
{
    std::lock_guard lock(m_mutex);
    m_unplugged = true;
}

// Takes no lock itself: Ioctl calls it with m_mutex already held.
FakeV4l2Io::Control *FakeV4l2Io::FindControl(uint32_t id)
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : &it->second;
}

// Tells whether an automatic mode has taken over a control. It is worked out from the current
// values each time, so switching white balance from 1 to 0 frees the temperature at once.
bool FakeV4l2Io::Inactive(const Control &control) const
{
    // A camera without the automatic switch counts as manual, which leaves the dependent control
    // usable.
    auto valueOf = [&](uint32_t id, int fallback) {
        auto it = m_controls.find(id);
        return it == m_controls.end() ? fallback : it->second.value;
    };
    if (control.id == V4L2_CID_WHITE_BALANCE_TEMPERATURE)
        return valueOf(V4L2_CID_AUTO_WHITE_BALANCE, 0) != 0;
    // Compared with the manual value and not with zero, because in V4L2 automatic exposure is 0
    // and manual is 1.
    if (control.id == V4L2_CID_EXPOSURE_ABSOLUTE)
        return valueOf(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL) != V4L2_EXPOSURE_MANUAL;
    return false;
}

// Draws a dark left half and a light right half, so a test can tell a mirrored or wrongly decoded
// frame. The caller must hold the lock and have set a format.
void FakeV4l2Io::FillFrame(Buffer &buffer, uint32_t &bytesUsed)
{
    if (m_fourcc == V4L2_PIX_FMT_YUYV) {
        for (int y = 0; y < m_height; ++y) {
            uint8_t *row = buffer.data.data() + size_t(y) * m_width * 2;
            for (int x = 0; x < m_width; ++x) {
                // YUYV takes two bytes per pixel, brightness first and then colour; 128 is
                // neutral, which makes the picture grey.
                row[x * 2] = uint8_t(x < m_width / 2 ? kDark : kLight);
                row[x * 2 + 1] = 128;
            }
        }
        bytesUsed = uint32_t(m_width * m_height * 2);
    } else {
        // The copy never runs past the buffer, and bytesUsed tells the reader where the JPEG data
        // ends.
        const size_t n = std::min(m_jpeg.size(), buffer.data.size());
        std::memcpy(buffer.data.data(), m_jpeg.data(), n);
        bytesUsed = uint32_t(n);
    }
}

// The lock is held for the whole request, so each one sees and leaves a consistent state.
// Unplugging is tested first and overrides every other answer.
int FakeV4l2Io::Ioctl(unsigned long request, void *argument)
{
    std::lock_guard lock(m_mutex);
    if (m_unplugged)
        return Fail(ENODEV);
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto *cap = static_cast<v4l2_capability *>(argument);
        *cap = {};
        std::snprintf(reinterpret_cast<char *>(cap->card), sizeof cap->card, "%s", m_card.c_str());
        std::snprintf(reinterpret_cast<char *>(cap->driver), sizeof cap->driver, "uvcvideo");
        // V4L2_CAP_DEVICE_CAPS tells the caller that device_caps is filled in as well.
        cap->capabilities = m_caps | V4L2_CAP_DEVICE_CAPS;
        cap->device_caps = m_caps;
        return 0;
    }
    case VIDIOC_ENUM_FMT: {
        auto *format = static_cast<v4l2_fmtdesc *>(argument);
        // An index past the end gives EINVAL, which is how a caller counting upwards learns that
        // the list is over.
        if (format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || format->index >= m_formats.size())
            return Fail(EINVAL);
        format->pixelformat = m_formats[format->index].first;
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        auto *size = static_cast<v4l2_frmsizeenum *>(argument);
        for (const auto &[fourcc, sizes] : m_formats) {
            if (fourcc == size->pixel_format && size->index < sizes.size()) {
                size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
                size->discrete.width = uint32_t(sizes[size->index].first);
                size->discrete.height = uint32_t(sizes[size->index].second);
                return 0;
            }
        }
        return Fail(EINVAL);
    }
    case VIDIOC_S_FMT: {
        // Buffer sizes come from the format, so it can't change while buffers exist. The caller
        // must first release them with a request for 0 buffers.
        if (!m_buffers.empty())
            return Fail(EBUSY);
        auto *format = static_cast<v4l2_format *>(argument);
        auto &pix = format->fmt.pix;
        for (const auto &[fourcc, sizes] : m_formats) {
            if (fourcc != pix.pixelformat || sizes.empty())
                continue;
            // Like a driver: an unknown size is adjusted to one the camera has.
            std::pair<int, int> chosen = sizes.front();
            // With sizes 640x480 and 1280x720, a request for 800x600 gets 640x480. The size chosen
            // is written back, so the caller must read it again after the call. Only an unknown
            // pixel format is an error.
            for (const auto &s : sizes)
                if (s.first == int(pix.width) && s.second == int(pix.height))
                    chosen = s;
            m_fourcc = fourcc;
            m_width = chosen.first;
            m_height = chosen.second;
            pix.width = uint32_t(m_width);
            pix.height = uint32_t(m_height);
            pix.field = V4L2_FIELD_NONE;
            // Compressed data has no fixed row length, hence 0.
            pix.bytesperline = fourcc == V4L2_PIX_FMT_YUYV ? uint32_t(m_width * 2) : 0;
            pix.sizeimage = uint32_t(m_width * m_height * 2);
            // The JPEG is encoded once per format change and copied into each frame, which keeps
            // dequeuing cheap.
            if (fourcc != V4L2_PIX_FMT_YUYV) {
                cv::Mat picture(m_height, m_width, CV_8UC3, cv::Scalar::all(kDark));
                picture.colRange(m_width / 2, m_width).setTo(cv::Scalar::all(kLight));
                EncodeJpegFrame(picture, 80, m_jpeg);
            }
            return 0;
        }
        return Fail(EINVAL);
    }
    case VIDIOC_G_PARM: {
        auto *parameters = static_cast<v4l2_streamparm *>(argument);
        // V4L2 gives the time per frame and not the rate: 30 frames a second is 1/30.
        parameters->parm.capture.timeperframe = {1, uint32_t(m_fps)};
        return 0;
    }
    case VIDIOC_REQBUFS: {
        auto *request = static_cast<v4l2_requestbuffers *>(argument);
        if (m_streaming)
            return Fail(EBUSY);
        // The kernel refuses to free buffers that are still mapped.
        for (const auto &buffer : m_buffers)
            if (buffer.mapped > 0)
                return Fail(EBUSY);
        // The old buffers go first, so a count of 0 simply frees them.
        m_buffers.clear();
        // At most 4 are granted, and the number is written back: a caller asking for 8 must work
        // with 4. Each holds two bytes per pixel, 614400 for 640x480, and starts neither queued
        // nor mapped.
        request->count = std::min<uint32_t>(request->count, 4);
        for (uint32_t i = 0; i < request->count; ++i)
            m_buffers.push_back({std::vector<uint8_t>(size_t(m_width) * m_height * 2), false, 0});
        return 0;
    }
    case VIDIOC_QUERYBUF: {
        auto *buffer = static_cast<v4l2_buffer *>(argument);
        if (buffer->index >= m_buffers.size())
            return Fail(EINVAL);
        buffer->length = uint32_t(m_buffers[buffer->index].data.size());
        // The caller passes this offset and length on to Map.
        buffer->m.offset = uint32_t(buffer->index * kOffsetUnit);
        return 0;
    }
    case VIDIOC_QBUF: {
        auto *buffer = static_cast<v4l2_buffer *>(argument);
        if (buffer->index >= m_buffers.size())
            return Fail(EINVAL);
        m_buffers[buffer->index].queued = true;
        return 0;
    }
    case VIDIOC_DQBUF: {
        if (!m_streaming)
            return Fail(EINVAL);
        auto *buffer = static_cast<v4l2_buffer *>(argument);
        // Takes the queued buffer with the lowest index, not the one queued first. It stays with
        // the caller until queued again, so a caller that never returns buffers soon gets EAGAIN.
        for (size_t i = 0; i < m_buffers.size(); ++i) {
            if (m_buffers[i].queued) {
                m_buffers[i].queued = false;
                buffer->index = uint32_t(i);
                buffer->flags = 0;
                buffer->sequence = m_sequence++;
                FillFrame(m_buffers[i], buffer->bytesused);
                return 0;
            }
        }
        return Fail(EAGAIN);
    }
    case VIDIOC_STREAMON:
        // Streaming needs buffers, but they may be queued before or after it starts.
        if (m_buffers.empty())
            return Fail(EINVAL);
        m_streaming = true;
        return 0;
    case VIDIOC_STREAMOFF:
        m_streaming = false;
        // Stopping empties the queue, so buffers must be queued again before a restart gives
        // frames. The sequence number runs on.
        for (auto &buffer : m_buffers)
            buffer.queued = false;
        return 0;
    case VIDIOC_QUERYCTRL: {
        auto *query = static_cast<v4l2_queryctrl *>(argument);
        const Control *control = FindControl(query->id);
        if (!control)
            return Fail(EINVAL);
        query->type = control->type;
        query->minimum = control->minimum;
        query->maximum = control->maximum;
        query->step = control->step;
        query->default_value = control->defaultValue;
        // The flag follows the current mode, so a caller has to ask again after changing an
        // automatic switch.
        query->flags = Inactive(*control) ? V4L2_CTRL_FLAG_INACTIVE : 0;
        return 0;
    }
    case VIDIOC_QUERYMENU: {
        auto *item = static_cast<v4l2_querymenu *>(argument);
        const Control *control = FindControl(item->id);
        // A gap in the menu gives EINVAL for that index alone, so a caller must try the whole
        // range and not stop at the first refusal.
        if (!control || std::find(control->menu.begin(), control->menu.end(), int(item->index)) == control->menu.end())
            return Fail(EINVAL);
        return 0;
    }
    case VIDIOC_G_CTRL: {
        auto *value = static_cast<v4l2_control *>(argument);
        const Control *control = FindControl(value->id);
        if (!control)
            return Fail(EINVAL);
        value->value = control->value;
        return 0;
    }
    case VIDIOC_S_CTRL: {
        auto *value = static_cast<v4l2_control *>(argument);
        Control *control = FindControl(value->id);
        if (!control)
            return Fail(EINVAL);
        // Checks run from range to menu to activity, and each has its own errno. The value changes
        // only after all have passed.
        if (value->value < control->minimum || value->value > control->maximum)
            return Fail(ERANGE);
        if (control->type == V4L2_CTRL_TYPE_MENU &&
            std::find(control->menu.begin(), control->menu.end(), value->value) == control->menu.end())
            return Fail(EINVAL);
        // Setting an exposure time while exposure is automatic ends here, so the switch to manual
        // has to come first.
        if (Inactive(*control))
            return Fail(EACCES);
        control->value = value->value;
        // Only accepted settings are recorded, in order, including those that repeat the current
        // value.
        m_setCalls.emplace_back(value->id, value->value);
        return 0;
    }
    default:
        // The kernel's answer to a request that a device does not know.
        return Fail(ENOTTY);
    }
}

// Returns the buffer's own memory, so frames appear there without copying. The count makes
// VIDIOC_REQBUFS refuse to free it while it is mapped. Failure is nullptr, not MAP_FAILED.
void *FakeV4l2Io::Map(size_t length, off_t offset)
{
    std::lock_guard lock(m_mutex);
    const size_t index = size_t(offset / kOffsetUnit);
    if (index >= m_buffers.size() || length > m_buffers[index].data.size())
        return nullptr;
    ++m_buffers[index].mapped;
    return m_buffers[index].data.data();
}

// Finds the buffer by its start address and ignores the length. An unknown address, or one
// unmapped too often, changes nothing, so the count can't fall below zero.
void FakeV4l2Io::Unmap(void *address, size_t)
{
    std::lock_guard lock(m_mutex);
    for (auto &buffer : m_buffers)
        if (buffer.data.data() == address && buffer.mapped > 0)
            --buffer.mapped;
}

// Answers at once and ignores the timeout: 1 when a frame can be dequeued, 0 as if the time had
// run out, and -1 when unplugged or not streaming.
int FakeV4l2Io::WaitReadable(int)
{
    std::lock_guard lock(m_mutex);
    if (m_unplugged)
        return -1;
    if (!m_streaming)
        return -1;
    for (const auto &buffer : m_buffers)
        if (buffer.queued)
            return 1;
    return 0;
}

// An absent control reads as 0, the same as one set to 0.
int FakeV4l2Io::ControlValue(uint32_t id) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_controls.find(id);
    return it == m_controls.end() ? 0 : it->second.value;
}

// Returned as a copy, so the list stays stable while another thread sets controls.
std::vector<std::pair<uint32_t, int>> FakeV4l2Io::SetCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_setCalls;
}

// Adds up mappings and not buffers: one buffer mapped twice counts as 2. A result of 0 means that
// every mapping was given back.
int FakeV4l2Io::MappedBuffers() const
{
    std::lock_guard lock(m_mutex);
    int mapped = 0;
    for (const auto &buffer : m_buffers)
        mapped += buffer.mapped;
    return mapped;
}

bool FakeV4l2Io::Streaming() const
{
    std::lock_guard lock(m_mutex);
    return m_streaming;
}

uint32_t FakeV4l2Io::PixelFormat() const
{
    std::lock_guard lock(m_mutex);
    return m_fourcc;
}

// The size in force after adjustment, which may differ from the one requested.
std::pair<int, int> FakeV4l2Io::Size() const
{
    std::lock_guard lock(m_mutex);
    return {m_width, m_height};
}
