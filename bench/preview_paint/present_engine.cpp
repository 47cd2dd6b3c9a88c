// The smallest camera engine for bench_preview_paint: camera 0 opens as device 1 and
// keeps the host's window; every other operation is missing, so the program skips it.
#include "ZadidIrur.h"

namespace {
TvWindow *g_window = nullptr;
}

extern "C" {
TV_EXPORT TvDevice CreateVideoDevice(int index, int, TvWindow *window)
{
    if (index != 0)
        return 0;
    g_window = window;
    return 1;
}

TV_EXPORT void CloseVideoDevice(TvDevice)
{
    g_window = nullptr;
}

// The window of the open device, for the benchmark to present into.
TV_EXPORT TvWindow *BenchPresent_Window()
{
    return g_window;
}
}
