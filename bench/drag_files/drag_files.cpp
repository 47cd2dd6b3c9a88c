// Drag cost: a drag of 10 000 files (as a file manager offers them: text/uri-list and
// the gnome list, a few of them twice) over the explorer workspace's file list and
// folder tree. Times the drag entering each, every move over them, and the reading of
// the list when it is dropped (without carrying the drop out), against sending the
// same events to a plain widget that ignores them.
// Usage: bench_drag_files [moves] [files]
// Last line: RESULT drag_files us_per_move=<list and tree, median> ratio=<per move / plain widget>.
#include "common/BenchStats.h"
#include "common/WindowBench.h"
#include "explorer/CExplorerListView.h"
#include "explorer/CExplorerTreeView.h"
#include "explorer/CQDirPane.h"
#include "explorer/CQExplorerView.h"
#include "explorer/FileListMime.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Microseconds per move event sent to the widget after one entering event.
double MoveMicroseconds(QWidget *target, const QMimeData *data, int moves, double *enterMs)
{
    QElapsedTimer timer;
    timer.start();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (enterMs)
        *enterMs = double(timer.nsecsElapsed()) / 1e6;
    std::vector<double> times;
    for (int i = 0; i < moves; ++i) {
        timer.restart();
        QDragMoveEvent move(QPoint(10 + i % 40, 10 + i % 30), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        times.push_back(double(timer.nsecsElapsed()) / 1e3);
    }
    QDragLeaveEvent leave;
    QApplication::sendEvent(target, &leave);
    return Median(times);
}

} // namespace

int main(int argc, char **argv)
{
    PrepareWindowBenchmark();
    QApplication app(argc, argv);
    const int moves = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    const int count = argc > 2 ? std::max(10, atoi(argv[2])) : 10000;

    const QTemporaryDir dir(QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
                            QStringLiteral("/drag_files-XXXXXX"));
    const QString root = dir.path();
    QDir().mkpath(root + QStringLiteral("/Picture"));

    QWidget window;
    window.resize(1280, 900);
    auto *pane = new CQDirPane(&window);
    pane->setGeometry(0, 0, 200, 900);
    auto *view = new CQExplorerView(&window);
    view->setGeometry(200, 0, 1080, 900);
    auto *plain = new QWidget(&window);
    plain->setGeometry(0, 0, 10, 10);
    window.show();
    CExplorerListView *list = view->FileList();
    pane->LinkFileList(list);
    pane->SetRootPath(root);
    QCoreApplication::processEvents();

    // The files of a large selection elsewhere; every hundredth is offered twice.
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << QStringLiteral("/home/user/Pictures/Scans/2015/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
    for (int i = 0; i < count; i += 100)
        paths << paths[i];
    const std::unique_ptr<QMimeData> data(explorer::MakeFileListMimeData(paths, false));

    QWidget *listViewport = list->viewport();
    QWidget *treeViewport = pane->Tree()->viewport();
    double listEnter = 0, treeEnter = 0;
    const double plainMove = MoveMicroseconds(plain, data.get(), moves, nullptr);
    const double listMove = MoveMicroseconds(listViewport, data.get(), moves, &listEnter);
    const double treeMove = MoveMicroseconds(treeViewport, data.get(), moves, &treeEnter);

    std::vector<double> reads;
    int read = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        read = int(explorer::ReadFileList(data.get()).paths.size());
        reads.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    std::printf("files %d (%d offered), moves %d\n", read, int(paths.size()), moves);
    std::printf("drag entering: list %.2f ms, tree %.2f ms\n", listEnter, treeEnter);
    std::printf("per move: list %.1f us, tree %.1f us, plain widget %.1f us\n", listMove, treeMove, plainMove);
    std::printf("reading the dropped list: %.2f ms (median of 5)\n", Median(reads));
    const double perMove = std::max(listMove, treeMove);
    std::printf("RESULT drag_files us_per_move=%.1f ratio=%.2f\n", perMove, perMove / std::max(plainMove, 0.001));
    return read == count ? 0 : 1;
}
