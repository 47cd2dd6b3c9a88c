// Photograph button cost: in an offscreen capture window on the real engine
// (libZadidIrur.so, its file source playing a 2592 x 1944 picture), the time from the
// click on "拍照" to the strip's view having painted the new thumbnail, against one
// photograph of a capture session alone (no window; a device of its own on the same
// engine and source, previewing too, the panel's choices), taken in turns (one click,
// one photograph) for several rounds.
// Last line: RESULT capture_click ratio=<click to painted thumbnail / session photograph>.
#include "camera/CameraEngine.h"
#include "capture/CShutterSound.h"
#include "capture/CVideoControl.h"
#include "capture/CVideoDialog.h"
#include "capture/CaptureSession.h"
#include "common/BenchStats.h"
#include "common/WindowBench.h"
#include "library/CThumbnailView.h"
#include "platform/DialogTemplate.h"
#include "platform/ProcessMemory.h"
#include "settings/CIniFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void RemovePictures(const QString &folder)
{
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        QFile::remove(folder + QLatin1Char('/') + name);
}

} // namespace

int main(int argc, char **argv)
{
    PrepareWindowBenchmark();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 25;

    const QTemporaryDir dir(QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
                            QStringLiteral("/capture_click-XXXXXX"));
    const QString source = dir.path() + QStringLiteral("/page.png");
    if (!WriteDeskPagePicture(source, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
        return 1;
    }
    qputenv("TERVIO_CAMERA_SOURCE", source.toLocal8Bit());
    const QString windowPictures = dir.path() + QStringLiteral("/Window");
    const QString alonePictures = dir.path() + QStringLiteral("/Alone");
    QDir().mkpath(windowPictures);
    QDir().mkpath(alonePictures);

    CameraEngine engine;
    if (!engine.Bind()) {
        std::fprintf(stderr, "cannot load libZadidIrur.so\n");
        return 1;
    }
    settings::CIniFile windowIni(dir.path() + QStringLiteral("/window.ini"));
    settings::CIniFile aloneIni(dir.path() + QStringLiteral("/alone.ini"));
    CShutterSound shutter;
    auto *dialog = new CVideoDialog(windowIni, engine, shutter);
    dialog->SetPictureFolder(windowPictures);
    dialog->SetNamingMethod(2);
    dialog->show();
    QTest::qWait(300); // the engine opens the source and presents its first frames

    auto *button = platform::DlgItemAs<QAbstractButton>(dialog, CVideoControl::kPhotograph);
    auto *view = dialog->findChild<CThumbnailView *>();
    auto *panel = dialog->findChild<CVideoControl *>();
    if (!button || !view || !panel) {
        std::fprintf(stderr, "the capture window has no photograph button, strip or panel\n");
        return 1;
    }
    PaintCounter counter;
    view->installEventFilter(&counter);

    // The session alone: a device of its own on the same engine and source, the
    // panel's choices, no window around it.
    const CaptureParameters parameters = panel->Parameters();
    CaptureOptions options;
    options.pictureExtension = parameters.pictureExtension;
    options.colourMode = parameters.colourMode;
    options.quality = parameters.quality;
    options.dpi = parameters.dpi;
    options.resolution = parameters.resolution;
    options.pictureFolder = alonePictures;
    options.namingMethod = 2;
    CaptureSession session(aloneIni, engine);
    session.SetOptions(options);
    const TvDevice aloneDevice = engine.CreateVideoDevice(0, 0, nullptr);
    if (!aloneDevice) {
        std::fprintf(stderr, "cannot open the file source a second time\n");
        return 1;
    }
    engine.StartPreview(aloneDevice);
    session.SetDevice(aloneDevice);
    PhotographOutcome last;
    QObject::connect(&session, &CaptureSession::PhotographDone, [&last](const PhotographOutcome &o) { last = o; });
    QTest::qWait(300);

    std::vector<double> window, clicked, alone;
    QElapsedTimer timer;
    for (int i = 0; i < rounds + 2; ++i) {
        QCoreApplication::processEvents();
        const int before = counter.paints;
        const int files = int(QDir(windowPictures).entryList(QDir::Files).size());
        timer.start();
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
        const double c = timer.nsecsElapsed() / 1e6; // the click itself: the interface is held this long
        while (counter.paints == before && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double w = timer.nsecsElapsed() / 1e6;
        if (counter.paints == before || QDir(windowPictures).entryList(QDir::Files).size() != qsizetype(files + 1)) {
            std::fprintf(stderr, "the click saved no photograph or the strip did not paint\n");
            return 1;
        }

        QCoreApplication::processEvents();
        timer.start();
        session.Photograph(false);
        session.WaitForIdle();
        const double t = timer.nsecsElapsed() / 1e6;
        if (!last.Saved()) {
            std::fprintf(stderr, "photograph not saved: %s\n", qPrintable(CaptureFailureText(last.failure)));
            return 1;
        }
        RemovePictures(alonePictures);
        if (i >= 2) { // the first rounds warm caches and the allocator
            window.push_back(w);
            clicked.push_back(c);
            alone.push_back(t);
        }
    }
    // Pieces of the window's path, for reading the difference: the shutter sound alone.
    std::vector<double> sound;
    for (int i = 0; i < 7; ++i) {
        timer.start();
        shutter.Play();
        sound.push_back(timer.nsecsElapsed() / 1e6);
    }
    engine.CloseVideoDevice(aloneDevice);
    const double windowMs = Median(window), aloneMs = Median(alone);
    std::printf("source 2592x1944 picture, %s quality %d, %d DPI, %d rounds, window %dx%d\n",
                qPrintable(parameters.pictureExtension), parameters.quality, parameters.dpi,
                rounds, dialog->width(), dialog->height());
    std::printf("click to painted thumbnail: %.2f ms\n", windowMs);
    std::printf("  of which the click itself: %.2f ms (the interface thread is held)\n", Median(clicked));
    std::printf("session photograph alone:   %.2f ms\n", aloneMs);
    std::printf("shutter sound Play alone:   %.2f ms\n", Median(sound));
    delete dialog;
    std::printf("RESULT capture_click ratio=%.3f\n", windowMs / aloneMs);
    return 0;
}
