/*
 * Carries out a V4L2 device's system calls on one descriptor, which is checked on opening and
 * closed with the object. Calls interrupted by a signal are repeated here, so callers need not
 * handle EINTR.
 */
#include "V4l2FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<V4l2FileIo> V4l2FileIo::Open(const std::string &node)
{
    // Non-blocking, so a camera that stops sending cannot hang the capture thread.
    const int fd = open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    // Checking the open descriptor, not the path, means the node tested is the node used.
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<V4l2FileIo>(new V4l2FileIo(fd));
}

V4l2FileIo::~V4l2FileIo()
{
    if (m_fd >= 0)
        close(m_fd);
}

int V4l2FileIo::Ioctl(unsigned long request, void *argument)
{
    int result;
    do {
        result = ioctl(m_fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

void *V4l2FileIo::Map(size_t length, off_t offset)
{
    void *address = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, offset);
    // MAP_FAILED is not a null pointer, so it is translated for callers that test for null.
    return address == MAP_FAILED ? nullptr : address;
}

void V4l2FileIo::Unmap(void *address, size_t length)
{
    if (address)
        munmap(address, length);
}

int V4l2FileIo::WaitReadable(int timeoutMs)
{
    pollfd entry{m_fd, POLLIN, 0};
    int result;
    do {
        result = poll(&entry, 1, timeoutMs);
    } while (result == -1 && errno == EINTR);
    // poll sets these flags unasked and then returns a positive count, so without this test a lost
    // device would look ready.
    if (result < 0 || (entry.revents & (POLLERR | POLLHUP | POLLNVAL)))
        return -1;
    return result > 0 ? 1 : 0;
}
