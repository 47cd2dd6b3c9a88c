// Picture click cost: in an offscreen picture property pane, the time from the
// selection of a 2480 x 3508 JPEG page (ShowPicture, what the file list's click leads
// to) to the preview having painted it (its scaled first look), against a plain full decode of the same file
// by libjpeg-turbo (read from the file, RGB rows into one buffer), taken in turns for
// several rounds.
// Last line: RESULT preview_click ratio=<selection to painted preview / plain decode>.
#include "common/BenchStats.h"
#include "common/PlainJpegDecode.h"
#include "common/WindowBench.h"
#include "imagekit/Picture.h"
#include "platform/DialogTemplate.h"
#include "viewer/CQPicProperty.h"
#include "viewer/CSimpleView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A printed A4 page at 300 DPI, as the document camera photographs one.
bool WritePage(const QString &path)
{
    QImage image(2480, 3508, QImage::Format_RGB888);
    image.fill(QColor(246, 244, 238));
    QPainter painter(&image);
    painter.setPen(QColor(30, 30, 30));
    QFont font = painter.font();
    font.setPixelSize(42);
    painter.setFont(font);
    for (int y = 300; y < 3300; y += 70)
        painter.drawText(QPoint(240, y), QStringLiteral("Tervio preview benchmark 0123456789 abcdefghijklmnopqrstuvwxyz"));
    painter.fillRect(QRect(240, 2400, 900, 600), QColor(180, 60, 40));
    painter.end();
    imagekit::Picture page(image, 300, 300);
    page.SetJpegQuality(90);
    return page.Save(path, core::ImageType::Jpeg);
}

// Notes when the view's paint begins, on the benchmark's clock.
class PaintStart : public QObject
{
public:
    explicit PaintStart(const QElapsedTimer &clock) : m_clock(clock) {}
    double at = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            at = m_clock.nsecsElapsed() / 1e6;
        return false;
    }

private:
    const QElapsedTimer &m_clock;
};

} // namespace

int main(int argc, char **argv)
{
    PrepareWindowBenchmark();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 15;

    const QTemporaryDir dir(QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
                            QStringLiteral("/preview_click-XXXXXX"));
    const QString path = dir.path() + QStringLiteral("/page.jpg");
    if (!WritePage(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray localPath = QFile::encodeName(path);

    // The pane as it sits below the file list of a 1920 x 1080 desktop.
    QWidget window;
    window.resize(1500, 560);
    auto *pane = new CQPicProperty(&window);
    pane->setGeometry(window.rect());
    window.show();
    auto *view = platform::DlgItemAs<CSimpleView>(pane, CTabManager::kFirstPageId);
    if (!view) {
        std::fprintf(stderr, "the pane has no preview\n");
        return 1;
    }
    QElapsedTimer timer;
    PaintCounter counter;
    PaintStart paintStart(timer);
    view->installEventFilter(&counter);
    view->installEventFilter(&paintStart);
    QCoreApplication::processEvents();

    std::vector<double> clicked, shown, painting, plain;
    int width = 0, height = 0;
    for (int i = 0; i < rounds + 2; ++i) {
        QCoreApplication::processEvents();
        const int before = counter.paints;
        timer.start();
        pane->ShowPicture(path);
        const double s = timer.nsecsElapsed() / 1e6;
        // The pane decodes on a worker: the click is done when the preview has painted
        // the picture (its first look at a large one).
        while ((counter.paints == before || !view->HasPicture()) && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double c = timer.nsecsElapsed() / 1e6;
        if (counter.paints == before || !view->HasPicture()) {
            std::fprintf(stderr, "the preview did not paint the picture\n");
            return 1;
        }

        QCoreApplication::processEvents();
        timer.start();
        if (!PlainJpegDecode(localPath, width, height)) {
            std::fprintf(stderr, "libjpeg-turbo cannot read %s\n", localPath.constData());
            return 1;
        }
        const double d = timer.nsecsElapsed() / 1e6;
        if (i >= 2) { // the first rounds warm caches and the allocator
            clicked.push_back(c);
            shown.push_back(s);
            painting.push_back(c - paintStart.at);
            plain.push_back(d);
        }
    }
    const double clickMs = Median(clicked), plainMs = Median(plain);
    std::printf("picture %dx%d JPEG, %lld bytes, %d rounds, preview %dx%d\n", width, height,
                static_cast<long long>(QFileInfo(path).size()), rounds, view->width(), view->height());
    std::printf("selection to painted preview: %.2f ms\n", clickMs);
    std::printf("  of which ShowPicture:       %.2f ms (the click's own work; the decode is on a worker)\n", Median(shown));
    std::printf("  of which the paint:         %.2f ms (from its start until it is on screen)\n", Median(painting));
    std::printf("plain libjpeg-turbo decode:   %.2f ms\n", plainMs);
    std::printf("RESULT preview_click ratio=%.3f\n", clickMs / plainMs);
    return 0;
}
