#pragma once

#include <cstddef>
#include <sys/types.h>

// The few system calls a V4L2 camera needs, behind an interface so that a camera can
// be replaced by a fake that replays a recorded device description.
class V4l2Io
{
public:
    virtual ~V4l2Io() = default;
    // ioctl(2) on the device: 0, or -1 with errno set. Interrupted calls are retried.
    virtual int Ioctl(unsigned long request, void *argument) = 0;
    // mmap(2) of a capture buffer for reading; nullptr on failure.
    virtual void *Map(size_t length, off_t offset) = 0;
    virtual void Unmap(void *address, size_t length) = 0;
    // Waits for a filled buffer: 1 ready, 0 timed out, -1 error (device gone).
    virtual int WaitReadable(int timeoutMs) = 0;
};
