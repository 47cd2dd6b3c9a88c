// tervio-cli: the program's PDF writer and barcode reader for scripts and batch work.

#include "CliCommands.h"

#include <QCoreApplication>

#include <malloc.h>

namespace {

// glibc hands every block of a megabyte or so back to the kernel when it is freed, and
// each new one then arrives as fresh pages that fault in one by one. The PDF writer
// buffers every picture's bytes on their way into the document, so a 30-page document
// spent three quarters of its time in those faults (0.59 s against 0.13 s for the same
// document with the memory kept). A batch run is short and its memory goes back at
// exit, so this program keeps freed blocks of up to 32 MB for reuse.
void KeepFreedMemoryForReuse()
{
    constexpr int kLargestReused = 32 * 1024 * 1024;   // the most glibc accepts
    mallopt(M_MMAP_THRESHOLD, kLargestReused);
    mallopt(M_TRIM_THRESHOLD, 2 * kLargestReused);
}

} // namespace

int main(int argc, char **argv)
{
    KeepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return RunCli(arguments);
}
