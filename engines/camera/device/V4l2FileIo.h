#pragma once

#include "V4l2Io.h"

#include <memory>
#include <string>

// V4l2Io on a real device node (/dev/videoN). Owns the file descriptor.
class V4l2FileIo : public V4l2Io
{
public:
    // Null when the node cannot be opened.
    static std::unique_ptr<V4l2FileIo> Open(const std::string &node);
    ~V4l2FileIo() override;
    V4l2FileIo(const V4l2FileIo &) = delete;
    V4l2FileIo &operator=(const V4l2FileIo &) = delete;

    int Ioctl(unsigned long request, void *argument) override;
    void *Map(size_t length, off_t offset) override;
    void Unmap(void *address, size_t length) override;
    int WaitReadable(int timeoutMs) override;

private:
    explicit V4l2FileIo(int fd) : m_fd(fd) {}
    int m_fd = -1;
};
