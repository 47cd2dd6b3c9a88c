// How near tervio-cli pdf comes to the limit of its work: a PDF of JPEG pages is, at
// most, a copy of their bytes. tervio-cli pdf of 30 A4 JPEG pages against cat of the
// same files into one file followed by sync of that file (the PDF is synced to disk
// before it is renamed into place, so both end on disk), taking turns, seven timed runs
// each after an untimed one; the median wall time of each counts.
// Last line: RESULT pdf_limit ratio=<tervio time / cat and sync time> (goal: at most 1.5).
#include "common/BenchFolder.h"
#include "common/ChildProcess.h"
#include "common/DocumentPages.h"

#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    return RunInBenchFolder(argc, argv, [](const QDir &folder) {
        const std::vector<std::string> pictures = WriteDocumentPages(folder, 30);
        if (pictures.empty())
            return 1;
        const std::string ours = folder.filePath(QStringLiteral("tervio.pdf")).toStdString();
        const std::string copy = folder.filePath(QStringLiteral("copy.bin")).toStdString();
        std::vector<std::string> tervioArgs = {CliPath(), "pdf", ours};
        tervioArgs.insert(tervioArgs.end(), pictures.begin(), pictures.end());
        // The shell's own start is part of the reference: cat and sync are two programs.
        std::vector<std::string> catArgs = {"/bin/sh", "-c", "out=$1; shift; cat \"$@\" > \"$out\" && sync \"$out\"",
                                            "sh", copy};
        catArgs.insert(catArgs.end(), pictures.begin(), pictures.end());

        const std::vector<ChildRun> runs = MedianRuns({tervioArgs, catArgs}, 7);
        std::printf("30 A4 JPEG pages (median of 7)\n");
        for (const auto &[name, run] : {std::pair{"tervio-cli pdf", &runs[0]}, std::pair{"cat + sync", &runs[1]}})
            std::printf("  %-15s %.3f s wall, %.3f s user, %.3f s system (exit %d, %ld MB peak)\n", name, run->seconds,
                        run->userSeconds, run->systemSeconds, run->exitCode, run->peakKilobytes / 1024);
        if (runs[0].exitCode != 0 || runs[1].exitCode != 0 || runs[1].seconds <= 0) {
            std::printf("RESULT pdf_limit ratio=nan\n");
            return 1;
        }
        std::printf("RESULT pdf_limit ratio=%.3f\n", runs[0].seconds / runs[1].seconds);
        return 0;
    });
}
