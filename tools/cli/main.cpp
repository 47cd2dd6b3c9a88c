// tervio-cli: the program's PDF writer, text recognition and barcode reader for scripts and batch work.

#include "CliCommands.h"

#include <QCoreApplication>

#include "core/AtomicFile.h"
#include "platform/ProcessMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <thread>
#include <unistd.h>

namespace {

bool RecognisesText(int argc, char **argv)
{
    if (argc < 2)
        return false;
    if (std::strcmp(argv[1], "ocr") == 0)
        return true;
    if (std::strcmp(argv[1], "pdf") != 0)
        return false;
    for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--ocr") == 0)
            return true;
    }
    return false;
}

// The text recognition commands read one picture per core, each with its own
// Tesseract; Tesseract's OpenMP threads on top of that only compete for the cores
// (three times slower on two cores). The limit is read when the OpenMP runtime loads,
// which Qt's own libraries do before main, so the program starts itself again with it.
void LimitOpenMpThreads(int argc, char **argv)
{
    if (!RecognisesText(argc, argv) || std::getenv("OMP_THREAD_LIMIT"))
        return;
    ::setenv("OMP_THREAD_LIMIT", "1", 1);
    ::execv("/proc/self/exe", argv);
    // Should the program not start again, it goes on as it is: slower, not wrong.
}

} // namespace

int main(int argc, char **argv)
{
    LimitOpenMpThreads(argc, argv);
    // An interrupted run leaves neither its output nor its temporary files behind.
    core::RemoveTemporaryFilesOnSignals();
    platform::KeepFreedMemoryForReuse();
    if (RecognisesText(argc, argv)) {
        // One Tesseract per core, each allocating and freeing all through a page: on one
        // shared heap they wait for its lock most of the time (the 10 pages of a searchable
        // PDF took twice as long, half of it in the kernel). These commands give each
        // thread a heap of its own again, as glibc does by default.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        mallopt(M_ARENA_MAX, int(8 * cores));
    }
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return RunCli(arguments);
}
