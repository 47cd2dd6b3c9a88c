#include "ProcessMemory.h"

#include <malloc.h>

namespace platform {

void KeepFreedMemoryForReuse()
{
    constexpr int kLargestReused = 32 * 1024 * 1024; // the most glibc accepts
    mallopt(M_MMAP_THRESHOLD, kLargestReused);
    mallopt(M_TRIM_THRESHOLD, 2 * kLargestReused);
    mallopt(M_ARENA_MAX, 1);
}

} // namespace platform
