#include "CTervioApp.h"
#include "CTervioDlg.h"
#include "FirstPaintReport.h"
#include "InterfaceTranslations.h"
#include "platform/ProcessMemory.h"
#include "widgets/FontSubstitutes.h"

#include <QApplication>
#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

#include <thread>

int main(int argc, char **argv)
{
    platform::KeepFreedMemoryForReuse();
    // Reading the font configuration and caches takes as long as making the application
    // object; the first text drawn finds it done (or, should it come first, reads it
    // itself: fontconfig is safe to start from two threads).
    std::thread fontConfiguration([] { FcInit(); });
    QApplication application(argc, argv);
    // The accessibility bridge asks for the session bus when the window gets its first
    // accessible name, and waits while the bus's own thread connects (or, with no bus,
    // fails to start one). Asked for here, the connection is under way while the
    // application and the window are set up.
    std::thread sessionBus([] { QDBusConnection::sessionBus(); });
    QApplication::setApplicationName(QStringLiteral("tervio"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tervio"));
    // The desktop entry gives the task bar and the window manager the program's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tervio.Tervio"));
    InstallInterfaceTranslations(application);
    InstallFontSubstitutes();
    UseChineseInterfaceFace();
    FirstPaintReport<CTervioDlg>::InstallIfAsked(application);
    const int status = CTervioApp().Run(application);
    fontConfiguration.join();
    sessionBus.join();
    return status;
}
