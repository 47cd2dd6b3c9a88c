// The PDF composer against the command line on the same work: 200 A4 JPEG pages (300
// DPI) written into one document from the dialog (the list filled from the folder,
// "生成" clicked, until the document is in place) and by tervio-cli pdf, taking turns,
// three timed runs each after an untimed one; the median wall time of each counts. The
// dialog runs on the offscreen platform and shows its progress window as a user sees it.
// Last line: RESULT compose_dialog ratio=<dialog time / tervio-cli time> (goal: at most 1.1).
#include "common/BenchFolder.h"
#include "common/BenchStats.h"
#include "common/ChildProcess.h"
#include "common/DocumentPages.h"
#include "common/WindowBench.h"
#include "composer/CPDFDlg.h"
#include "platform/DialogTemplate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kPages = 200;
constexpr int kRuns = 3;

double ComposeInDialog(const QString &folder, const QString &output)
{
    QFile::remove(output);
    CPDFDlg dialog;
    dialog.SetInitialFolder(folder);
    dialog.SetOutputChooser([&] { return output; });
    dialog.show();
    QCoreApplication::processEvents();
    auto *generate = platform::DlgItemAs<QPushButton>(&dialog, CPDFDlg::kGenerateId);
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(generate, Qt::LeftButton);
    while (!QFileInfo::exists(output) && timer.elapsed() < 600000)
        QTest::qWait(2); // sleeps between looks, as an idle event loop does
    const double seconds = timer.nsecsElapsed() / 1e9;
    dialog.reject();
    return QFileInfo::exists(output) ? seconds : -1;
}

} // namespace

int main(int argc, char **argv)
{
    PrepareWindowBenchmark();
    QApplication application(argc, argv);
    return RunInBenchFolder(argc, argv, [](const QDir &folder) {
        const QDir pages(folder.filePath(QStringLiteral("pages")));
        folder.mkpath(QStringLiteral("pages"));
        std::printf("writing %d A4 pages...\n", kPages);
        const std::vector<std::string> pictures = WriteDocumentPages(pages, kPages);
        if (pictures.empty())
            return 1;
        const QString dialogOutput = folder.filePath(QStringLiteral("dialog.pdf"));
        const std::string cliOutput = folder.filePath(QStringLiteral("cli.pdf")).toStdString();
        std::vector<std::string> cliArgs = {CliPath(), "pdf", cliOutput};
        cliArgs.insert(cliArgs.end(), pictures.begin(), pictures.end());

        std::vector<double> dialogTimes, cliTimes;
        for (int run = -1; run < kRuns; ++run) { // run -1 warms the page cache
            const double dialogSeconds = ComposeInDialog(pages.path(), dialogOutput);
            const ChildRun cli = RunChild(cliArgs);
            if (dialogSeconds < 0 || cli.exitCode != 0) {
                std::printf("RESULT compose_dialog ratio=nan\n");
                return 1;
            }
            if (run >= 0) {
                dialogTimes.push_back(dialogSeconds);
                cliTimes.push_back(cli.seconds);
            }
        }
        const double dialog = Median(dialogTimes), cli = Median(cliTimes);
        std::printf("%d A4 JPEG pages (median of %d)\n  composer dialog  %.3f s\n  tervio-cli pdf   %.3f s\n", kPages,
                    kRuns, dialog, cli);
        std::printf("RESULT compose_dialog ratio=%.3f\n", dialog / cli);
        return 0;
    });
}
