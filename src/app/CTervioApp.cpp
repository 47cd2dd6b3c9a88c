#include "CTervioApp.h"

#include "CTervioDlg.h"
#include "barcode/BarcodeLibrary.h"
#include "camera/CameraEngine.h"
#include "idcard/CIdCardReader.h"
#include "idcard/CardFiles.h"
#include "platform/SingleInstanceLock.h"
#include "settings/AppContext.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

QString CTervioApp::AlreadyRunningText()
{
    return QCoreApplication::translate("CTervioApp", "您已经运行了本软件！");
}

namespace {

int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
}

// Turns termination signals into a quit of the event loop (the self-pipe pattern: the
// handler only writes a byte; the UI thread reads it).
void InstallTerminationHandler(QApplication &application)
{
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [&application] {
        char buffer[16];
        [[maybe_unused]] ssize_t ignored = ::read(g_signalPipe[0], buffer, sizeof buffer);
        application.closeAllWindows();
        application.quit();
    });
    struct sigaction action
    {
    };
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace

CTervioApp::CTervioApp(Notifier notify, Stage stage) : m_notify(std::move(notify)), m_stage(stage) { }

int CTervioApp::Run(QApplication &application)
{
    AppContext context;

    // A second start only says so; the running program is left as it is.
    platform::SingleInstanceLock lock(QStringLiteral("CTervioApp"));
    if (!lock.IsFirst()) {
        if (m_notify)
            m_notify(AlreadyRunningText());
        else
            QMessageBox::information(nullptr, QStringLiteral("Tervio"), AlreadyRunningText());
        return 0;
    }
    context.ClaimOcrWorkFolder();
    // A card read a crash interrupted leaves nothing of the holder behind.
    cardfiles::DeleteLeftovers(CIdCardReader::FilePrefix());
    if (m_stage == Stage::StartUpOnly)
        return 0;

    InstallTerminationHandler(application);
    // The bindings outlive the window, which unbinds them as the last step of closing.
    CameraEngine engine;
    BarcodeLibrary barcodes;
    CTervioDlg window(context, engine, barcodes);
    window.exec();
    return 0;
}
