#include "ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr int kBackgroundNice = 10;
} // namespace

void LowerThisThreadsPriority()
{
    // On Linux a nice value belongs to a thread, which the thread id names.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBackgroundNice);
}

} // namespace platform
