// Photograph button cost: in an offscreen capture window on the real engine
// (libZadidIrur.so, its file source playing a 2592 x 1944 picture), the time from the
// click on "拍照" to the strip's view having painted the new thumbnail, against
// TakePhotograph alone on the same engine, frame and panel parameters, taken in turns
// (one click, one photograph) for several rounds.
// Last line: RESULT capture_click ratio=<click to painted thumbnail / TakePhotograph>.
#include "camera/CameraEngine.h"
#include "capture/CShutterSound.h"
#include "capture/CVideoControl.h"
#include "capture/CVideoDialog.h"
#include "capture/TakePhotograph.h"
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

    // TakePhotograph alone: a device of its own on the same engine and source, the
    // panel's parameters, no window around it.
    FixedCaptureParameters parameters(panel->CurrentCaptureParameters());
    CaptureContext context(aloneIni, engine, parameters);
    context.device = engine.CreateVideoDevice(0, 0, nullptr);
    context.pictureFolder = alonePictures;
    context.namingMethod = 2;
    if (!context.device) {
        std::fprintf(stderr, "cannot open the file source a second time\n");
        return 1;
    }

    std::vector<double> window, clicked, alone;
    QElapsedTimer timer;
    for (int i = 0; i < rounds + 2; ++i) {
        QCoreApplication::processEvents();
        const int before = counter.paints;
        const int files = int(QDir(windowPictures).entryList(QDir::Files).size());
        timer.start();
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
        const double c = timer.nsecsElapsed() / 1e6; // the photograph is saved within the click
        while (counter.paints == before && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double w = timer.nsecsElapsed() / 1e6;
        if (counter.paints == before || QDir(windowPictures).entryList(QDir::Files).size() != qsizetype(files + 1)) {
            std::fprintf(stderr, "the click saved no photograph or the strip did not paint\n");
            return 1;
        }

        QCoreApplication::processEvents();
        timer.start();
        const PhotographResult r = TakePhotograph(context, false);
        const double t = timer.nsecsElapsed() / 1e6;
        if (!r.saved) {
            std::fprintf(stderr, "photograph not saved: %s\n", qPrintable(r.path));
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
    engine.CloseVideoDevice(context.device);
    const double windowMs = Median(window), aloneMs = Median(alone);
    std::printf("source 2592x1944 picture, %s quality %d, %d DPI, %d rounds, window %dx%d\n",
                qPrintable(parameters.params.pictureExtension), parameters.params.quality, parameters.params.dpi,
                rounds, dialog->width(), dialog->height());
    std::printf("click to painted thumbnail: %.2f ms\n", windowMs);
    std::printf("  of which the click itself: %.2f ms (photograph saved, thumbnail added)\n", Median(clicked));
    std::printf("TakePhotograph alone:       %.2f ms\n", aloneMs);
    std::printf("shutter sound Play alone:   %.2f ms\n", Median(sound));
    delete dialog;
    std::printf("RESULT capture_click ratio=%.3f\n", windowMs / aloneMs);
    return 0;
}
