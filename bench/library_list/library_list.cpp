// Library list cost: in an offscreen explorer workspace (folder tree and explorer view),
// the time from selecting a folder of 10 000 small JPEG files in the tree to the file
// list filled and sorted newest first, against QDir::entryInfoList of the same folder
// sorted by time, taken in turns (one selection, one listing) for several rounds. Also
// the resident memory the filled list adds.
// Usage: bench_library_list [rounds] [files]
// Last line: RESULT library_list ratio=<selection to sorted list / entryInfoList>.
#include "common/BenchStats.h"
#include "common/WindowBench.h"
#include "explorer/CExplorerListView.h"
#include "explorer/CQDirPane.h"
#include "explorer/CQExplorerView.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

long ResidentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// 10 000 photographs in a second-apart burst, written in a shuffled order so that
// neither the name nor the directory order is the date order.
bool WritePictures(const QString &folder, int count)
{
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(QColor(200, 190, 170));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 80))
        return false;
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    const time_t start = 1'700'000'000;
    for (int i = 0; i < count; ++i) {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || write(fd, jpeg.constData(), size_t(jpeg.size())) != jpeg.size())
            return false;
        const timespec times[2] = {{start + order[i], 0}, {start + order[i], 0}};
        futimens(fd, times);
        close(fd);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    PrepareWindowBenchmark();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    const int count = argc > 2 ? std::max(10, atoi(argv[2])) : 10000;

    const QTemporaryDir dir(QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
                            QStringLiteral("/library_list-XXXXXX"));
    const QString root = dir.path();
    const QString pictures = root + QStringLiteral("/Picture");
    const QString other = root + QStringLiteral("/Record");
    QDir().mkpath(pictures);
    QDir().mkpath(other);
    if (!WritePictures(pictures, count)) {
        std::fprintf(stderr, "cannot write the pictures into %s\n", qPrintable(pictures));
        return 1;
    }

    QWidget window;
    window.resize(1280, 900);
    auto *pane = new CQDirPane(&window);
    pane->setGeometry(0, 0, 200, 900);
    auto *view = new CQExplorerView(&window);
    view->setGeometry(200, 0, 1080, 900);
    window.show();
    CExplorerListView *list = view->FileList();
    pane->LinkFileList(list);
    pane->SetRootPath(root);
    const auto waitFilled = [&] {
        QElapsedTimer guard;
        guard.start();
        while (list->IsFilling() && guard.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return !list->IsFilling();
    };
    pane->NavigateTo(other);
    waitFilled();
    QCoreApplication::processEvents();

    std::vector<double> selections, listings;
    long addedKilobytes = 0;
    QElapsedTimer timer;
    for (int i = 0; i < rounds + 1; ++i) {
        pane->NavigateTo(other);
        if (!waitFilled())
            return 1;
        QCoreApplication::processEvents();
        const long before = ResidentKilobytes();

        timer.start();
        pane->NavigateTo(pictures);
        if (!waitFilled())
            return 1;
        const double s = timer.nsecsElapsed() / 1e6;
        if (list->model()->rowCount() != count) {
            std::fprintf(stderr, "the list shows %d files, not %d\n", list->model()->rowCount(), count);
            return 1;
        }
        const QString newest = list->model()->index(0, 0).data().toString();
        if (i == 0)
            addedKilobytes = ResidentKilobytes() - before;

        QCoreApplication::processEvents();
        timer.start();
        const QFileInfoList infos = QDir(pictures).entryInfoList(QDir::Files, QDir::Time);
        const double l = timer.nsecsElapsed() / 1e6;
        if (infos.size() != count || infos.front().fileName() != newest) {
            std::fprintf(stderr, "the lists disagree: %s first in the window, %s by QDir\n", qPrintable(newest),
                         qPrintable(infos.isEmpty() ? QString() : infos.front().fileName()));
            return 1;
        }
        if (i >= 1) { // the first round warms the caches
            selections.push_back(s);
            listings.push_back(l);
        }
    }
    // For reading the difference: what the user interface thread spends on the tree's
    // rebuild after a photograph (the list then fills on the worker), ...
    std::vector<double> rebuilds;
    for (int i = 0; i < 5; ++i) {
        timer.start();
        pane->LinkFileList(list);
        pane->SetRootPath(root);
        pane->NavigateTo(pictures);
        rebuilds.push_back(timer.nsecsElapsed() / 1e6);
        if (!waitFilled())
            return 1;
    }
    // ... and the first paint of the filled list.
    timer.start();
    list->viewport()->repaint();
    const double paint = timer.nsecsElapsed() / 1e6;

    const double selectionMs = Median(selections), listingMs = Median(listings);
    std::printf("%d JPEG files, %d rounds\n", count, rounds);
    std::printf("selection to filled, sorted list: %.2f ms\n", selectionMs);
    std::printf("QDir::entryInfoList by time:      %.2f ms\n", listingMs);
    std::printf("first paint of the filled list:   %.2f ms\n", paint);
    std::printf("tree rebuild after a photograph:  %.2f ms on the UI thread\n", Median(rebuilds));
    std::printf("resident memory the list adds:    %.1f MB (goal under 40 MB)\n", addedKilobytes / 1024.0);
    std::printf("RESULT library_list ratio=%.3f\n", selectionMs / listingMs);
    return 0;
}
