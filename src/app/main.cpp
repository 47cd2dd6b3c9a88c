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
    // The desktop entry gives the task bar and the window manager the program's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tervio.Tervio"));
    InstallFontSubstitutes();
    return CTervioApp().Run(application);
}
