// Photographs clicked as fast as possible: in an offscreen capture window on the real
// engine (libZadidIrur.so, its file source playing a 2592 x 1944 picture), ten clicks
// on "拍照" in a row, timed from the first click until the tenth thumbnail is in the
// strip, checked to be all saved and shown in the order of the clicks; against ten
// photographs taken one after the other by a capture session alone (no window, a device
// of its own on the same engine and source, previewing too, the same choices), each
// waited for before the next. Taken in turns for several rounds.
// Last line: RESULT capture_quick ratio=<ten quick clicks / ten one after the other>.
#include "camera/CameraEngine.h"
#include "capture/CShutterSound.h"
#include "capture/CVideoControl.h"
#include "capture/CVideoDialog.h"
#include "capture/CaptureSession.h"
#include "common/BenchStats.h"
#include "common/WindowBench.h"
#include "library/CThumbnailView.h"
#include "platform/DialogTemplate.h"
#include "settings/CIniFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kClicks = 10;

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
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    const QTemporaryDir dir(
        QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/capture_quick-XXXXXX"));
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
    CaptureSession windowSession(windowIni, engine);
    auto *dialog = new CVideoDialog(windowIni, windowSession, engine, shutter);
    dialog->SetPictureFolder(windowPictures);
    dialog->SetNamingMethod(2);
    dialog->show();
    QTest::qWait(500);
    auto *button = platform::DlgItemAs<QAbstractButton>(dialog, CVideoControl::kPhotograph);
    auto *panel = dialog->findChild<CVideoControl *>();
    if (!button || !panel) {
        std::fprintf(stderr, "the capture window has no photograph button or panel\n");
        return 1;
    }
    std::vector<QString> shown; // the window's results, in the order they came
    QObject::connect(&windowSession, &CaptureSession::PhotographDone, [&shown](const PhotographOutcome &o) {
        for (const QString &path : o.paths)
            shown.push_back(path);
    });

    CaptureSession session(aloneIni, engine);
    CaptureOptions options = windowSession.Options();
    options.pictureFolder = alonePictures;
    session.SetOptions(options);
    const TvDevice aloneDevice = engine.CreateVideoDevice(0, 0, nullptr);
    engine.StartPreview(aloneDevice);
    session.SetDevice(aloneDevice);
    int aloneSaved = 0;
    QObject::connect(&session, &CaptureSession::PhotographDone,
        [&aloneSaved](const PhotographOutcome &o) { aloneSaved += int(o.paths.size()); });
    QTest::qWait(300);

    std::vector<double> quick, steady;
    QElapsedTimer timer;
    for (int round = 0; round < rounds + 1; ++round) {
        RemovePictures(windowPictures);
        RemovePictures(alonePictures);
        windowIni.WriteInt(QStringLiteral("PICINDEX"), 0);
        shown.clear();
        QCoreApplication::processEvents();
        timer.start();
        for (int i = 0; i < kClicks; ++i)
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
        while (shown.size() < size_t(kClicks) && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const double q = timer.nsecsElapsed() / 1e6;
        for (int i = 0; i < kClicks; ++i) {
            if (i >= int(shown.size()) || QFileInfo(shown[size_t(i)]).fileName() != QStringLiteral("%1.jpg").arg(i)
                || !QFileInfo::exists(shown[size_t(i)])) {
                std::fprintf(stderr, "click %d was not saved and shown in its place\n", i);
                return 1;
            }
        }

        aloneSaved = 0;
        timer.start();
        for (int i = 0; i < kClicks; ++i) {
            session.Photograph(false);
            session.WaitForIdle();
        }
        const double s = timer.nsecsElapsed() / 1e6;
        if (aloneSaved != kClicks) {
            std::fprintf(stderr, "the session alone saved %d of %d\n", aloneSaved, kClicks);
            return 1;
        }
        if (round > 0) { // the first round warms caches and the allocator
            quick.push_back(q);
            steady.push_back(s);
        }
    }
    engine.CloseVideoDevice(aloneDevice);
    delete dialog;
    const double quickMs = Median(quick), steadyMs = Median(steady);
    std::printf("source 2592x1944 picture, %s quality %d, %d rounds\n", qPrintable(options.pictureExtension),
        options.quality, rounds);
    std::printf("ten quick clicks to the tenth thumbnail:   %.1f ms (all saved, in click order)\n", quickMs);
    std::printf("ten photographs one after the other alone: %.1f ms\n", steadyMs);
    std::printf("RESULT capture_quick ratio=%.3f\n", quickMs / steadyMs);
    return 0;
}
