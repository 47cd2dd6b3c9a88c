// The reference of the start-up benchmark: a minimal Qt Widgets program that shows one
// window as large as the screen's work area and reports its first paint the way the
// program does.
#include "app/FirstPaintReport.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    FirstPaintReport<QWidget>::InstallIfAsked(application);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tervio"));
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    return application.exec();
}
