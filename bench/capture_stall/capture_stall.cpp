// How long the interface is held while photographs are taken: an offscreen capture
// window on the real engine (libZadidIrur.so, its file source playing a 2592 x 1944
// picture of a page on a desk), 自动切边 and 书本模式 ticked (the heaviest photograph: the
// page is looked for as a book's spread, then laid flat), 20 photographs taken one after
// the other with the preview running, while a probe thread asks the interface thread a
// trivial question every 5 ms. Printed: the probe's longest wait, its 99th percentile,
// the waits over 16 ms, and the preview frames painted meanwhile with the longest gap
// between two; first the same probe with the window idle, for reference.
// Last line: RESULT capture_stall max_ms=<longest wait while photographing>.
#include "camera/CameraEngine.h"
#include "capture/CShutterSound.h"
#include "capture/CVideoControl.h"
#include "capture/CVideoDialog.h"
#include "common/UiProbe.h"
#include "common/WindowBench.h"
#include "library/CThumbnailView.h"
#include "platform/DialogTemplate.h"
#include "settings/CIniFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

// Counts the paints of a widget and the longest time between two.
class PaintWatch : public QObject
{
public:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (m_timer.isValid())
                longestGapMs = std::max(longestGapMs, m_timer.nsecsElapsed() / 1e6);
            m_timer.start();
        }
        return QObject::eventFilter(object, event);
    }
    void Reset()
    {
        paints = 0;
        longestGapMs = 0;
        m_timer.invalidate();
    }
    int paints = 0;
    double longestGapMs = 0;

private:
    QElapsedTimer m_timer;
};

void Report(const char *what, const UiProbe &probe)
{
    std::printf("%s: longest wait %.1f ms, p99 %.1f ms, %d of %zu waits over 16 ms\n", what, probe.Longest(),
        probe.Percentile(0.99), probe.Over(16.0), probe.Waits().size());
}

} // namespace

int main(int argc, char **argv)
{
    PrepareWindowBenchmark();
    QApplication app(argc, argv);
    const int photographs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    const QTemporaryDir dir(
        QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/capture_stall-XXXXXX"));
    const QString source = dir.path() + QStringLiteral("/page.png");
    if (!WriteDeskPagePicture(source, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
        return 1;
    }
    qputenv("TERVIO_CAMERA_SOURCE", source.toLocal8Bit());
    const QString pictures = dir.path() + QStringLiteral("/Picture");
    QDir().mkpath(pictures);

    CameraEngine engine;
    if (!engine.Bind()) {
        std::fprintf(stderr, "cannot load libZadidIrur.so\n");
        return 1;
    }
    settings::CIniFile ini(dir.path() + QStringLiteral("/QLTX.ini"));
    CShutterSound shutter;
    auto *dialog = new CVideoDialog(ini, engine, shutter);
    dialog->SetPictureFolder(pictures);
    dialog->SetNamingMethod(2);
    dialog->show();
    QTest::qWait(500); // the engine opens the source and presents its first frames

    auto *button = platform::DlgItemAs<QAbstractButton>(dialog, CVideoControl::kPhotograph);
    auto *crop = platform::DlgItemAs<QCheckBox>(dialog, CVideoControl::kAutoCrop);
    auto *book = platform::DlgItemAs<QCheckBox>(dialog, CVideoControl::kBookMode);
    auto *strip = dialog->findChild<CThumbnailView *>();
    QWidget *preview = nullptr;
    for (QWidget *w : dialog->findChildren<QWidget *>())
        if (w->accessibleName() == QStringLiteral("视频预览"))
            preview = w;
    if (!button || !crop || !book || !strip || !preview) {
        std::fprintf(stderr, "the capture window lacks a control this benchmark needs\n");
        return 1;
    }
    QTest::mouseClick(crop, Qt::LeftButton, {}, QPoint(4, crop->height() / 2));
    QTest::mouseClick(book, Qt::LeftButton, {}, QPoint(4, book->height() / 2));
    if (!crop->isChecked() || !book->isChecked()) {
        std::fprintf(stderr, "the boxes did not tick\n");
        return 1;
    }
    PaintWatch frames;
    preview->installEventFilter(&frames);

    // Idle, for reference.
    {
        UiProbe probe(dialog);
        QTest::qWait(2000);
        probe.Stop();
        Report("idle, preview running", probe);
    }

    frames.Reset();
    const int before = int(QDir(pictures).entryList(QDir::Files).size());
    UiProbe probe(dialog);
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < photographs; ++i) {
        const int shown = strip->accessibleDescription().size(); // changes with every picture added
        (void)shown;
        const int files = int(QDir(pictures).entryList(QDir::Files).size());
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
        QElapsedTimer wait;
        wait.start();
        while (int(QDir(pictures).entryList(QDir::Files).size()) == files && wait.elapsed() < 20000)
            QTest::qWait(5);
        QTest::qWait(20); // the result reaches the strip
    }
    const double seconds = total.nsecsElapsed() / 1e9;
    probe.Stop();
    const int saved = int(QDir(pictures).entryList(QDir::Files).size()) - before;
    std::printf("source 2592x1944 picture, 自动切边 and 书本模式 on, %d photographs in %.1f s, %d files saved\n",
        photographs, seconds, saved);
    Report("photographing", probe);
    std::printf("preview frames painted meanwhile: %d (%.1f a second), longest gap %.1f ms\n", frames.paints,
        frames.paints / seconds, frames.longestGapMs);
    delete dialog;
    if (saved < photographs) {
        std::fprintf(stderr, "not every photograph was saved\n");
        return 1;
    }
    std::printf("RESULT capture_stall max_ms=%.1f\n", probe.Longest());
    return 0;
}
