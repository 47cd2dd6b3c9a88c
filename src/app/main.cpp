#include "CTervioApp.h"
#include "FontSubstitutes.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tervio"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tervio"));
    InstallFontSubstitutes();
    return CTervioApp().Run(application);
}
