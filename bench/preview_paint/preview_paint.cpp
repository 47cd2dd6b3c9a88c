// Preview paint cost: 1920 x 1080 RGB frames presented through the engine's present
// callback into an offscreen capture window (EngineWindow's mailbox, the frame taken
// and painted into the preview area), against a plain QImage scaled draw of the same
// frames into a widget of the preview's size, taken in turns for several rounds.
// The engine is a stand-in (libBenchPresentEngine.so) that only remembers the window,
// so every frame painted is one the benchmark presented, from the UI thread.
// Measured: the process's CPU time per painted frame.
// Last line: RESULT preview_paint ratio=<capture window CPU per frame / plain draw CPU per frame>.
#include "camera/CameraEngine.h"
#include "capture/CShutterSound.h"
#include "capture/CVideoDialog.h"
#include "common/BenchStats.h"
#include "common/WindowBench.h"
#include "settings/CIniFile.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <time.h>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kFramesPerTurn = 30;

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// The reference: the frame drawn scaled into the whole widget, nothing else.
class PlainView : public QWidget
{
public:
    PlainView() { setAttribute(Qt::WA_OpaquePaintEvent); }
    void SetFrame(const uint8_t *rgb)
    {
        m_frame = QImage(rgb, kWidth, kHeight, kWidth * 3, QImage::Format_RGB888);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(rect(), m_frame);
    }

private:
    QImage m_frame;
};

// A page sliding across a desk: a few different frames.
std::vector<std::vector<uint8_t>> MakeFrames()
{
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 4; ++i) {
        QImage image(kWidth, kHeight, QImage::Format_RGB888);
        image.fill(QColor(62, 48, 38));
        QPainter painter(&image);
        painter.fillRect(QRect(500 + 20 * i, 60, 900, 960), QColor(240, 238, 232));
        painter.setPen(QColor(30, 30, 30));
        for (int y = 140; y < 1000; y += 30)
            painter.drawText(QPoint(560 + 20 * i, y), QStringLiteral("Tervio preview paint benchmark 0123456789"));
        painter.end();
        std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(image.constScanLine(y), kWidth * 3, rgb.begin() + ptrdiff_t(y) * kWidth * 3);
        frames.push_back(std::move(rgb));
    }
    return frames;
}

template <typename Present>
double CpuPerFrame(PaintCounter &counter, const std::vector<std::vector<uint8_t>> &frames, Present present)
{
    QCoreApplication::processEvents();
    const double start = CpuSeconds();
    for (int i = 0; i < kFramesPerTurn; ++i) {
        const int before = counter.paints;
        present(frames[size_t(i) % frames.size()].data());
        while (counter.paints == before)
            QCoreApplication::processEvents();
    }
    return (CpuSeconds() - start) / kFramesPerTurn * 1e3;
}

} // namespace

int main(int argc, char **argv)
{
    PrepareWindowBenchmark();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 9;

    CameraEngine engine;
    const QString enginePath = QCoreApplication::applicationDirPath() + QStringLiteral("/libBenchPresentEngine.so");
    if (!engine.BindPath(enginePath)) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(enginePath));
        return 1;
    }
    const QTemporaryDir dir;
    settings::CIniFile ini(dir.path() + QStringLiteral("/QLTX.ini"));
    CShutterSound shutter;
    auto *dialog = new CVideoDialog(ini, engine, shutter);
    dialog->SetPictureFolder(dir.path());
    dialog->show();
    dialog->resize(1600, 1000); // a preview area as on a full HD screen
    QTest::qWait(50);

    auto window = reinterpret_cast<TvWindow *(*)()>(engine.Library().Symbol("BenchPresent_Window"))();
    QWidget *preview = nullptr;
    for (QWidget *w : dialog->findChildren<QWidget *>())
        if (w->accessibleName() == QStringLiteral("视频预览"))
            preview = w;
    if (!window || !preview) {
        std::fprintf(stderr, "the capture window opened no device or has no preview\n");
        return 1;
    }
    PaintCounter previewPaints, plainPaints;
    preview->installEventFilter(&previewPaints);

    PlainView plain;
    plain.resize(preview->size());
    plain.show();
    plain.installEventFilter(&plainPaints);
    QTest::qWait(50);

    const auto frames = MakeFrames();
    std::vector<double> dialogCpu, plainCpu;
    for (int i = 0; i < rounds + 1; ++i) {
        const double d = CpuPerFrame(previewPaints, frames, [&](const uint8_t *rgb) {
            window->present(window->host, rgb, kWidth, kHeight, kWidth * 3);
        });
        const double p = CpuPerFrame(plainPaints, frames, [&](const uint8_t *rgb) { plain.SetFrame(rgb); });
        if (i >= 1) { // the first round warms caches and the allocator
            dialogCpu.push_back(d);
            plainCpu.push_back(p);
        }
    }
    const double dialogMs = Median(dialogCpu), plainMs = Median(plainCpu);
    std::printf("frames %dx%d RGB into a %dx%d preview, %d rounds of %d frames\n", kWidth, kHeight,
                preview->width(), preview->height(), rounds, kFramesPerTurn);
    std::printf("capture window preview: %.3f ms CPU per painted frame\n", dialogMs);
    std::printf("plain QImage draw:      %.3f ms CPU per painted frame\n", plainMs);
    delete dialog;
    std::printf("RESULT preview_paint ratio=%.3f\n", dialogMs / plainMs);
    return 0;
}
