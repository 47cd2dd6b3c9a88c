// How long the interface thread is held while pictures are clicked: an offscreen picture
// property pane is shown 5, 24 and 48 megapixel pictures (JPEG, PNG and TIFF of each)
// one after the other, each click followed by half a second of use, while a probe thread
// asks the interface thread to answer every 5 ms and notes how long each answer took.
// The reference, run side by side on the same pictures, is the click as it was done on
// the interface thread: the picture decoded there and handed to the preview.
// Prints the longest and the 99th-percentile wait of both, and last
// RESULT preview_wait ratio=<longest wait with the pane / longest wait of the reference>
// (a frame is 16 ms; the pane should stay below it).
#include "common/BenchStats.h"
#include "common/WindowBench.h"
#include "imagekit/ImageTypes.h"
#include "imagekit/Picture.h"
#include "platform/DialogTemplate.h"
#include "viewer/CQPicProperty.h"
#include "viewer/CSimpleView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A photographed page of the given size, with print and a coloured block.
imagekit::Picture Page(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(246, 244, 238));
    QPainter painter(&image);
    painter.setPen(QColor(30, 30, 30));
    QFont font = painter.font();
    font.setPixelSize(std::max(12, height / 80));
    painter.setFont(font);
    for (int y = height / 10; y < height * 9 / 10; y += height / 50)
        painter.drawText(QPoint(width / 10, y),
            QStringLiteral("Tervio preview wait benchmark 0123456789 abcdefghijklmnopqrstuvwxyz"));
    painter.fillRect(QRect(width / 10, height * 2 / 3, width / 3, height / 6), QColor(180, 60, 40));
    painter.end();
    imagekit::Picture page(image, 300, 300);
    page.SetJpegQuality(90);
    return page;
}

// Asks the interface thread to answer every 5 ms and keeps how long each answer took.
class Probe
{
public:
    void Start()
    {
        m_running = true;
        m_thread = std::thread([this] {
            while (m_running.load()) {
                const auto asked = std::chrono::steady_clock::now();
                auto answered = std::make_shared<std::atomic<bool>>(false);
                QMetaObject::invokeMethod(
                    qApp,
                    [this, asked, answered] {
                        const double ms
                            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked)
                                  .count();
                        const std::lock_guard lock(m_lock);
                        m_waits.push_back(ms);
                        answered->store(true);
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // An answer still owed holds the next question: one waits at a time.
                while (m_running.load() && !answered->load())
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    std::vector<double> Stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
        QCoreApplication::processEvents();
        const std::lock_guard lock(m_lock);
        return std::move(m_waits);
    }

private:
    std::atomic<bool> m_running {false};
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<double> m_waits;
};

void Use(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

struct Waits
{
    double longest = 0, p99 = 0;
};

Waits Clicking(const QStringList &pictures, const std::function<void(const QString &)> &click)
{
    Probe probe;
    probe.Start();
    for (const QString &path : pictures) {
        click(path);
        Use(500);
    }
    const std::vector<double> waits = probe.Stop();
    return {waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end()), Percentile(waits, 0.99)};
}

} // namespace

int main(int argc, char **argv)
{
    PrepareWindowBenchmark();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 2;

    const QTemporaryDir dir(
        QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/preview_wait-XXXXXX"));
    QStringList pictures;
    const struct
    {
        int width, height;
    } sizes[] = {{2592, 1944}, {6000, 4000}, {8000, 6000}};
    const struct
    {
        core::ImageType type;
        const char *extension;
    } formats[] = {{core::ImageType::Jpeg, "jpg"}, {core::ImageType::Png, "png"}, {core::ImageType::Tiff, "tif"}};
    for (const auto &size : sizes) {
        const imagekit::Picture page = Page(size.width, size.height);
        for (const auto &format : formats) {
            const QString path = dir.path()
                + QStringLiteral("/%1x%2.%3")
                      .arg(size.width)
                      .arg(size.height)
                      .arg(QString::fromLatin1(format.extension));
            if (!page.Save(path, format.type)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            pictures << path;
        }
    }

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
    QCoreApplication::processEvents();

    std::vector<double> paneLongest, paneP99, referenceLongest, referenceP99;
    for (int round = 0; round < rounds; ++round) {
        const Waits withPane = Clicking(pictures, [&](const QString &path) { pane->ShowPicture(path); });
        // Let the last load finish before the reference takes its turn.
        while (pane->IsLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const Waits reference = Clicking(pictures, [&](const QString &path) {
            imagekit::Picture picture;
            imagekit::LoadImageByExtension(path, picture);
            view->SetPicture(picture);
        });
        paneLongest.push_back(withPane.longest);
        paneP99.push_back(withPane.p99);
        referenceLongest.push_back(reference.longest);
        referenceP99.push_back(reference.p99);
    }
    const double longest = *std::max_element(paneLongest.begin(), paneLongest.end());
    const double referenceMax = *std::max_element(referenceLongest.begin(), referenceLongest.end());
    std::printf("%lld pictures (5, 24 and 48 MP; JPEG, PNG, TIFF), %d rounds, preview %dx%d\n",
        static_cast<long long>(pictures.size()), rounds, view->width(), view->height());
    std::printf("longest interface-thread wait, pane decoding on its worker: %.1f ms (99th percentile %.1f ms)\n",
        longest, Median(paneP99));
    std::printf("longest interface-thread wait, decode on the interface thread: %.1f ms (99th percentile %.1f ms)\n",
        referenceMax, Median(referenceP99));
    std::printf("a frame: 16 ms; the pane's longest wait is %s\n", longest <= 16.0 ? "within it" : "LONGER");
    std::printf("RESULT preview_wait ratio=%.3f\n", referenceMax > 0 ? longest / referenceMax : 0.0);
    return 0;
}
