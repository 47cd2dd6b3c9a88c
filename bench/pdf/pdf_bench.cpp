// Writes 30 A4 pages at 300 DPI (JPEG) into one PDF with tervio-cli and with img2pdf,
// side by side, then 500 pages with tervio-cli for its peak memory.
// Both programs read the same files, which are in the page cache (one untimed run of
// each first), and write into the same folder; they take turns, five timed runs each,
// and the median wall time of each counts.
// Last line: RESULT pdf ratio=<tervio time / img2pdf time> (goal: at most 0.5).
// An optional argument names a folder that receives the pictures and documents and is
// kept, for profiling the two programs by hand.

#include "common/BenchFolder.h"
#include "common/ChildProcess.h"
#include "common/DocumentPages.h"

#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    return RunInBenchFolder(argc, argv, [](const QDir &folder) {
        const std::string cli = CliPath();

        const std::vector<std::string> pictures = WriteDocumentPages(folder, 30);
        if (pictures.empty())
            return 1;

        const std::string ours = folder.filePath(QStringLiteral("tervio.pdf")).toStdString();
        const std::string theirs = folder.filePath(QStringLiteral("img2pdf.pdf")).toStdString();
        std::vector<std::string> tervioArgs = {cli, "pdf", ours};
        tervioArgs.insert(tervioArgs.end(), pictures.begin(), pictures.end());
        std::vector<std::string> img2pdfArgs = {"img2pdf", "-o", theirs};
        img2pdfArgs.insert(img2pdfArgs.end(), pictures.begin(), pictures.end());

        const std::vector<ChildRun> runs = MedianRuns({tervioArgs, img2pdfArgs}, 5);
        const ChildRun &tervio = runs[0];
        const ChildRun &img2pdf = runs[1];
        std::printf("30 A4 JPEG pages (median of 5)\n");
        for (const auto &[name, run] : {std::pair{"tervio-cli pdf", &tervio}, std::pair{"img2pdf", &img2pdf}})
            std::printf("  %-15s %.3f s wall, %.3f s user, %.3f s system (exit %d, %ld MB peak)\n", name, run->seconds,
                        run->userSeconds, run->systemSeconds, run->exitCode, run->peakKilobytes / 1024);

        std::vector<std::string> manyArgs = {cli, "pdf", folder.filePath(QStringLiteral("many.pdf")).toStdString()};
        for (int i = 0; i < 500; ++i)
            manyArgs.push_back(pictures[size_t(i) % pictures.size()]);
        const ChildRun many = RunChild(manyArgs);
        std::printf("500 A4 JPEG pages  tervio-cli pdf: %.3f s (exit %d), peak memory %ld MB (goal: under 200 MB)\n",
                    many.seconds, many.exitCode, many.peakKilobytes / 1024);

        if (tervio.exitCode != 0 || img2pdf.exitCode != 0 || img2pdf.seconds <= 0) {
            std::printf("RESULT pdf ratio=nan\n");
            return 1;
        }
        std::printf("RESULT pdf ratio=%.3f\n", tervio.seconds / img2pdf.seconds);
        return 0;
    });
}
