#include "CTervioApp.h"
#include "platform/ProcessMemory.h"
#include "widgets/FontSubstitutes.h"

#include <QApplication>

int main(int argc, char **argv)
{
    platform::KeepFreedMemoryForReuse();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tervio"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tervio"));
    InstallFontSubstitutes();
    return CTervioApp().Run(application);
}
