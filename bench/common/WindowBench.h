#pragma once

#include "platform/ProcessMemory.h"

#include <QtGlobal>

// Readies a benchmark of the program's windows before its QApplication is made, the
// way the program starts: freed picture-sized blocks kept for reuse, and the offscreen
// platform unless another one is chosen.
inline void PrepareWindowBenchmark()
{
    platform::KeepFreedMemoryForReuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
