#include "CTervioApp.h"
#include "FontSubstitutes.h"
#include "ProcessMemory.h"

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
