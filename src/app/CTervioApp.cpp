#include "CTervioApp.h"

#include "AppContext.h"
#include "CPlaceholderMainWindow.h"
#include "SingleInstanceLock.h"

#include <QApplication>
#include <QMessageBox>

int CTervioApp::Run(QApplication &application)
{
    AppContext context;

    // A second start only says so; the running program is left as it is.
    SingleInstanceLock lock(QStringLiteral("CTervioApp"));
    if (!lock.IsFirst()) {
        QMessageBox::information(nullptr, QStringLiteral("Tervio"), QStringLiteral("您已经运行了本软件！"));
        return 0;
    }

    CPlaceholderMainWindow window(context);
    window.show();
    const int code = application.exec();
    window.Shutdown();
    return code;
}
