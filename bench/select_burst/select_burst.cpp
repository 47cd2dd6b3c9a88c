// Stepping through the file list: in an offscreen picture property pane with the
// barcode and text recognition pages (the real camera engine and barcode library), 50
// different 2480 x 3508 JPEG pages are selected one after another as fast as the list
// allows (one selection per turn of the event loop). Measured: the longest time the UI
// thread is held at once, by a selection or by one turn of the event loop (the pages'
// completions, paints), from the first selection until the last page's codes are
// listed. Against it: a plain full decode of one of those pages by libjpeg-turbo.
// Arguments: [folder for the pages, kept] [rounds].
// Last line: RESULT select_burst ratio=<longest block / plain decode>.
#include "barcode/BarcodeLibrary.h"
#include "camera/CameraEngine.h"
#include "common/BenchFolder.h"
#include "common/BenchStats.h"
#include "common/DocumentPages.h"
#include "common/PlainJpegDecode.h"
#include "common/WindowBench.h"
#include "platform/DialogTemplate.h"
#include "recognition/CBarcodeView.h"
#include "viewer/CQPicProperty.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kPictures = 50;

} // namespace

int main(int argc, char **argv)
{
    PrepareWindowBenchmark();
    QApplication app(argc, argv);
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    return RunInBenchFolder(argc, argv, [&](const QDir &folder) {
        const std::vector<std::string> pages = WriteDocumentPages(folder, kPictures);
        if (pages.empty())
            return 1;
        CameraEngine engine;
        BarcodeLibrary barcodes;
        const QString bin = QCoreApplication::applicationDirPath();
        if (!engine.BindPath(bin + QStringLiteral("/libZadidIrur.so")) ||
            !barcodes.BindPath(bin + QStringLiteral("/libXBarcodeKit.so"))) {
            std::fprintf(stderr, "the camera engine or the barcode library is missing beside the benchmark\n");
            return 1;
        }
        const bool ocr = engine.OCRisSupport() != 0;
        if (!folder.mkpath(QStringLiteral("OCRTEMP")))
            return 1;

        std::vector<double> longest, plain, bare;
        // The rounds with the reading pages, then as many with the bare pane (preview and
        // property sheet only) for comparison.
        for (int run = 0; run < 2 * rounds; ++run) {
            const int round = run % rounds;
            const bool reading = run < rounds;
            // The pane as it sits below the file list of a 1920 x 1080 desktop.
            QWidget window;
            window.resize(1500, 560);
            auto *pane = new CQPicProperty(&window);
            pane->setGeometry(window.rect());
            window.show();
            if (reading)
                pane->AttachEngines(engine, barcodes, ocr, folder.filePath(QStringLiteral("OCRTEMP")));
            auto *codes = platform::DlgItemAs<QTreeWidget>(
                platform::DlgItemAs<CBarcodeView>(pane, CTabManager::kFirstPageId + 2), CBarcodeView::kListId);
            if (reading && !codes) {
                std::fprintf(stderr, "the pane has no barcode page\n");
                return 1;
            }
            QCoreApplication::processEvents();

            QElapsedTimer timer, block;
            double worst = 0, worstTurn = 0;
            std::vector<double> selections;
            const auto held = [&](auto &&work) {
                block.start();
                work();
                const double ms = block.nsecsElapsed() / 1e6;
                worst = std::max(worst, ms);
                return ms;
            };
            timer.start();
            for (const std::string &page : pages) {
                selections.push_back(held([&] { pane->ShowPicture(QString::fromStdString(page)); }));
                worstTurn = std::max(worstTurn, held([] { QCoreApplication::processEvents(); }));
            }
            // The last page's decode reports (its list is filled, or stays empty when
            // nothing is found); the turns of the loop until then count too.
            QElapsedTimer settle;
            settle.start();
            while ((!codes || codes->topLevelItemCount() == 0) && settle.elapsed() < 3000)
                worstTurn = std::max(worstTurn, held([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
            const double burst = timer.nsecsElapsed() / 1e6;
            delete pane; // stops the recognition of the queued pages
            // The plain decode on a machine at rest: the threads the engines leave
            // spinning for a moment are given time to go to sleep first.
            QElapsedTimer rest;
            rest.start();
            while (rest.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

            std::vector<double> decodes;
            const QByteArray path = QFile::encodeName(QString::fromStdString(pages[size_t(round) % pages.size()]));
            for (int i = 0; i < 5; ++i) {
                QElapsedTimer t;
                t.start();
                int width = 0, height = 0;
                if (!PlainJpegDecode(path, width, height)) {
                    std::fprintf(stderr, "libjpeg-turbo cannot read %s\n", path.constData());
                    return 1;
                }
                decodes.push_back(t.nsecsElapsed() / 1e6);
            }
            std::printf("%s round %d: %d selections in %.0f ms, longest block %.2f ms (selection median %.2f, "
                        "longest %.2f; longest turn of the event loop %.2f), plain decode %.2f ms\n",
                        reading ? "reading pages" : "bare pane", round, kPictures, burst, worst, Median(selections),
                        *std::max_element(selections.begin(), selections.end()), worstTurn, Median(decodes));
            (reading ? longest : bare).push_back(worst);
            plain.push_back(Median(decodes));
        }
        const double worstMs = Median(longest), plainMs = Median(plain);
        std::printf("pages 2480x3508 JPEG, text recognition page %s\n", ocr ? "present" : "absent (no language data)");
        std::printf("longest block (median of %d rounds): %.2f ms\n", rounds, worstMs);
        std::printf("without the reading pages:           %.2f ms\n", Median(bare));
        std::printf("plain libjpeg-turbo decode:          %.2f ms\n", plainMs);
        std::printf("RESULT select_burst ratio=%.3f\n", worstMs / plainMs);
        return 0;
    });
}
