#pragma once

#include <QString>

namespace platform {

// A lock that a second process of the same user can detect: flock() on a file in the
// per-user temporary folder. Held for the life of the object (normally the process);
// the kernel drops it when the process ends, however it ends.
class SingleInstanceLock
{
public:
    explicit SingleInstanceLock(const QString &name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

    // True when this object holds the lock; false when another process holds it (or the
    // lock file cannot be made, in which case the program runs rather than refusing).
    bool IsFirst() const { return m_first; }

private:
    int m_fd = -1;
    bool m_first = true;
};

} // namespace platform
