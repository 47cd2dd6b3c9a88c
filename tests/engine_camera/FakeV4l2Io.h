#pragma once

#include "V4l2Io.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A V4L2 camera that replays a recorded device description (see data/*.v4l2): it
// answers the ioctls a capture program makes, streams generated frames in the described
// formats, keeps control values with the driver's rules (a value controlled by an
// automatic mode is refused while that mode is on), and can be unplugged.
class FakeV4l2Io : public V4l2Io
{
public:
    // Parses a description; check Valid().
    explicit FakeV4l2Io(const std::string &description);
    static std::string ReadDescription(const std::string &path);

    bool Valid() const { return m_valid; }
    void SetCapabilities(uint32_t caps) { m_caps = caps; }
    void Unplug();

    int Ioctl(unsigned long request, void *argument) override;
    void *Map(size_t length, off_t offset) override;
    void Unmap(void *address, size_t length) override;
    int WaitReadable(int timeoutMs) override;

    // What the camera was told, for the tests.
    int ControlValue(uint32_t id) const;
    std::vector<std::pair<uint32_t, int>> SetCalls() const;
    int MappedBuffers() const;
    bool Streaming() const;
    uint32_t PixelFormat() const;
    std::pair<int, int> Size() const;

    // The generated picture: the left half black, the right half white.
    static constexpr int kDark = 16;
    static constexpr int kLight = 235;

private:
    struct Control {
        uint32_t id = 0;
        uint32_t type = 0;
        int minimum = 0, maximum = 0, step = 1, defaultValue = 0, value = 0;
        std::vector<int> menu;
    };
    struct Buffer {
        std::vector<uint8_t> data;
        bool queued = false;
        int mapped = 0;
    };
    Control *FindControl(uint32_t id);
    bool Inactive(const Control &control) const;
    void FillFrame(Buffer &buffer, uint32_t &bytesUsed);

    mutable std::mutex m_mutex;
    bool m_valid = false;
    std::string m_card;
    uint32_t m_caps = 0;
    int m_fps = 15;
    std::vector<std::pair<uint32_t, std::vector<std::pair<int, int>>>> m_formats;
    std::map<uint32_t, Control> m_controls;
    uint32_t m_fourcc = 0;
    int m_width = 0, m_height = 0;
    std::vector<Buffer> m_buffers;
    bool m_streaming = false;
    bool m_unplugged = false;
    uint32_t m_sequence = 0;
    std::vector<uint8_t> m_jpeg;
    std::vector<std::pair<uint32_t, int>> m_setCalls;
};
