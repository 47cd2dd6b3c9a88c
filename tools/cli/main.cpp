// tervio-cli: the program's PDF writer and barcode reader for scripts and batch work.

#include "CliCommands.h"

#include <QCoreApplication>

#include "platform/ProcessMemory.h"

int main(int argc, char **argv)
{
    platform::KeepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return RunCli(arguments);
}
