#include "CTervioApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tervio"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tervio"));
    return CTervioApp().Run(application);
}
