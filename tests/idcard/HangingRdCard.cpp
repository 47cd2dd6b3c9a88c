// A reader library whose open command never returns, like a maker's library stuck on a
// reader that stopped answering. Its clean-up, as a real library's would free the
// reader's state, must not run while a call is inside it: it then ends the process
// with a failure, so a test sees a library unloaded under its caller.
#include "RdCard.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

std::atomic<int> g_inside {0};

__attribute__((destructor)) void CleanUp()
{
    if (g_inside.load() > 0) {
        std::fputs("HangingRdCard: unloaded with a call inside it\n", stderr);
        std::abort();
    }
}

} // namespace

extern "C" {

// How many calls are inside the library now.
RDCARD_EXPORT int32_t HangingRdCard_Inside()
{
    return g_inside.load();
}

RDCARD_EXPORT int32_t UCommand1(uint8_t *command, int32_t *, int32_t *, void *)
{
    if (!command || *command != RDCARD_CMD_OPEN)
        return RDCARD_ERR_PARAMETER;
    ++g_inside;
    for (;;)
        ::pause();
}

} // extern "C"
