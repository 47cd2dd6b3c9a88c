// Capture window reliability: the window opened and closed 100 times over the real
// engine (libZadidIrur.so from this folder, loaded as the program loads it) with the
// file source as camera 0 (TERVIO_CAMERA_SOURCE naming a picture written here), one
// photograph each time (the panel's "拍照" button), as the main window runs it (exec,
// closed by the user). Measured: resident memory after cycle 10 and after the last
// cycle, the process's threads before the first cycle and after the last, and whether
// every cycle saved its photograph. Threads still there once Qt's idle pool workers have
// expired are listed by name.
// Last line: RESULT capture_cycles rss_growth_mb=<x> threads_left=<n>.
#include "camera/CameraEngine.h"
#include "capture/CShutterSound.h"
#include "capture/CVideoControl.h"
#include "capture/CVideoDialog.h"
#include "common/WindowBench.h"
#include "platform/DialogTemplate.h"
#include "platform/ProcessMemory.h"
#include "settings/CIniFile.h"
#include "widgets/CXWinBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kCycles = 100;
constexpr int kEarlyCycle = 10;
constexpr int kLookMs = 150;

// A field of /proc/self/status ("VmRSS", "Threads"), as its first number.
long StatusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

double RssMb()
{
    return StatusField("VmRSS") / 1024.0;
}

// Runs the window events until done() or the time is up.
template <class Done> bool WaitFor(Done done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// The names of the process's threads (/proc/self/task/*/comm) by thread id.
QMap<QString, QString> ThreadNames()
{
    QMap<QString, QString> names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            names[id] = QString::fromLocal8Bit(comm.readAll()).trimmed();
    }
    return names;
}

int PicturesIn(const QString &folder)
{
    return int(QDir(folder).entryList(QDir::Files).size());
}

} // namespace

int main(int argc, char **argv)
{
    platform::KeepFreedMemoryForReuse(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(kEarlyCycle + 1, atoi(argv[1])) : kCycles;

    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/page.jpg");
    const QString pictures = dir.path() + QStringLiteral("/Picture");
    QDir().mkpath(pictures);
    if (!WriteDeskPagePicture(source, "JPEG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
        return 1;
    }
    setenv("TERVIO_CAMERA_SOURCE", QFile::encodeName(source).constData(), 1);

    CameraEngine engine;
    const QString enginePath = QCoreApplication::applicationDirPath() + QStringLiteral("/libZadidIrur.so");
    if (!engine.BindPath(enginePath)) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(enginePath));
        return 1;
    }
    settings::CIniFile ini(dir.path() + QStringLiteral("/QLTX.ini"));
    CShutterSound shutter;

    const long threadsBefore = StatusField("Threads");
    const QMap<QString, QString> namesBefore = ThreadNames();
    double rssEarly = 0;
    long threadsAfterFirst = 0, threadsEarly = 0;
    int saved = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const int before = PicturesIn(pictures);
        {
            CVideoDialog dialog(ini, engine, shutter);
            dialog.SetBarFlags(CXWinBar::kFlagHasBar);
            dialog.SetPictureFolder(pictures);
            dialog.SetRecordFolder(dir.path() + QStringLiteral("/Record"));
            dialog.SetNamingMethod(2);
            // The user waits for the picture, takes one photograph and closes the window.
            QTimer::singleShot(0, &dialog, [&dialog] {
                // A moment of live picture first, as a user looks before shooting.
                QElapsedTimer look;
                look.start();
                while (look.elapsed() < kLookMs)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                auto *button = platform::DlgItemAs<QAbstractButton>(&dialog, CVideoControl::kPhotograph);
                if (button)
                    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
                QCoreApplication::processEvents();
                dialog.close();
            });
            dialog.exec();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const int after = PicturesIn(pictures);
        if (after == before + 1)
            ++saved;
        else
            std::fprintf(stderr, "cycle %d saved %d photographs\n", cycle, after - before);
        for (const QString &name : QDir(pictures).entryList(QDir::Files))
            QFile::remove(pictures + QLatin1Char('/') + name);
        if (cycle == 1)
            threadsAfterFirst = StatusField("Threads");
        if (cycle == kEarlyCycle) {
            rssEarly = RssMb();
            threadsEarly = StatusField("Threads");
        }
    }
    const double rssLast = RssMb();
    const long threadsAtClose = StatusField("Threads");
    // Qt's idle pool workers (the painter's and the image scaler's helpers) end only
    // after their expiry time; a thread still there after it outlived its window.
    const int expiryMs = QThreadPool::globalInstance()->expiryTimeout();
    WaitFor([&] { return StatusField("Threads") <= threadsBefore; }, std::max(0, expiryMs) + 5000);
    const long threadsAfter = StatusField("Threads");
    const long threadsLeft = std::max(0L, threadsAfter - threadsBefore);

    std::printf("%d cycles of the capture window, file source 2592x1944 JPEG, one photograph each\n", cycles);
    std::printf("resident memory after cycle %d: %.1f MB\n", kEarlyCycle, rssEarly);
    std::printf("resident memory after cycle %d: %.1f MB\n", cycles, rssLast);
    std::printf("growth: %.2f MB\n", rssLast - rssEarly);
    std::printf("threads before the first cycle: %ld; after cycle 1: %ld, cycle %d: %ld, cycle %d: %ld\n", threadsBefore,
                threadsAfterFirst, kEarlyCycle, threadsEarly, cycles, threadsAtClose);
    std::printf("threads %.0f s after the last cycle: %ld\n", (std::max(0, expiryMs) + 5000) / 1000.0, threadsAfter);
    const QMap<QString, QString> namesAfter = ThreadNames();
    for (auto it = namesAfter.begin(); it != namesAfter.end(); ++it)
        if (!namesBefore.contains(it.key()))
            std::printf("  thread left: %s (%s)\n", qPrintable(it.value()), qPrintable(it.key()));
    std::printf("photographs saved: %d of %d cycles%s\n", saved, cycles, saved == cycles ? " (every cycle)" : "");
    std::printf("RESULT capture_cycles rss_growth_mb=%.2f threads_left=%ld\n", rssLast - rssEarly, threadsLeft);
    return saved == cycles ? 0 : 1;
}
