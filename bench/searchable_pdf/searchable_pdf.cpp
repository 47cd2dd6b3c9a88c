// A searchable PDF of 10 A4 pages at 300 DPI (English text, JPEG), made by
// tervio-cli pdf --ocr eng and by OCRmyPDF on a PDF of the same pictures made by img2pdf
// (the usual way to the same result on Linux), both on every core of the machine and
// with the same language; they take turns, three timed runs each after an untimed one,
// and the median wall time of each counts. OCRmyPDF writes a plain PDF without
// optimising it (--output-type pdf -O 0), its quickest way to the same result.
// Printed as well: the sizes of both documents (ours should not be larger).
// Last line: RESULT searchable_pdf ratio=<tervio time / (img2pdf + ocrmypdf) time> (goal: at most 0.8).
#include "common/BenchFolder.h"
#include "common/ChildProcess.h"

#include "imagekit/Picture.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QGuiApplication>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *const kSentences[] = {
    "The camera photographs each page of the contract as it lies on the desk.",
    "Searchable documents let the office find every invoice by its number.",
    "Recognition reads the printed words and places them over the picture.",
    "Quarterly report: revenue grew by 12.5 percent compared with last year.",
    "Please sign both copies and return one of them before the end of March.",
};

// A 300-DPI A4 page of printed lines in 11-point type.
imagekit::Picture TextPage(int seed)
{
    QImage page(2480, 3508, QImage::Format_RGB888);
    page.fill(QColor(250, 249, 245));
    {
        QPainter painter(&page);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(46);
        painter.setFont(font);
        painter.setPen(QColor(20, 20, 20));
        int line = seed;
        for (int y = 300; y < 3250; y += 80, ++line)
            painter.drawText(220, y, QString::fromLatin1(kSentences[line % 5]));
    }
    imagekit::Picture picture(page);
    picture.SetDpi(300, 300);
    picture.SetJpegQuality(85);
    return picture;
}

} // namespace

int main(int argc, char **argv)
{
    // The pages are painted with Qt's text drawing, which needs a font database.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication gui(argc, argv);
    return RunInBenchFolder(argc, argv, [](const QDir &folder) {
        std::vector<std::string> pictures;
        for (int i = 0; i < 10; ++i) {
            const QString path = folder.filePath(QStringLiteral("page%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            if (!TextPage(i).Save(path, core::ImageType::Jpeg)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            pictures.push_back(path.toStdString());
        }
        const std::string ours = folder.filePath(QStringLiteral("tervio.pdf")).toStdString();
        const std::string plain = folder.filePath(QStringLiteral("img2pdf.pdf")).toStdString();
        const std::string theirs = folder.filePath(QStringLiteral("ocrmypdf.pdf")).toStdString();
        const std::string jobs = std::to_string(std::max(1u, std::thread::hardware_concurrency()));

        std::vector<std::string> tervioArgs = {CliPath(), "pdf", "--ocr", "eng", ours};
        tervioArgs.insert(tervioArgs.end(), pictures.begin(), pictures.end());
        std::vector<std::string> referenceArgs = {
            "/bin/sh", "-c",
            "plain=$1; out=$2; jobs=$3; shift 3; img2pdf -o \"$plain\" \"$@\" && "
            "ocrmypdf -q -l eng --jobs \"$jobs\" --output-type pdf -O 0 \"$plain\" \"$out\"",
            "sh", plain, theirs, jobs};
        referenceArgs.insert(referenceArgs.end(), pictures.begin(), pictures.end());

        const std::vector<ChildRun> runs = MedianRuns({tervioArgs, referenceArgs}, 3);
        const qint64 ourSize = QFileInfo(QString::fromStdString(ours)).size();
        const qint64 theirSize = QFileInfo(QString::fromStdString(theirs)).size();
        std::printf("10 A4 pages, English (median of 3, %s cores)\n", jobs.c_str());
        std::printf("  tervio-cli pdf --ocr   %.2f s wall, %.2f s user (exit %d), %lld bytes\n", runs[0].seconds,
                    runs[0].userSeconds, runs[0].exitCode, static_cast<long long>(ourSize));
        std::printf("  img2pdf + ocrmypdf     %.2f s wall, %.2f s user (exit %d), %lld bytes\n", runs[1].seconds,
                    runs[1].userSeconds, runs[1].exitCode, static_cast<long long>(theirSize));
        if (runs[0].exitCode != 0 || runs[1].exitCode != 0 || runs[1].seconds <= 0) {
            std::printf("RESULT searchable_pdf ratio=nan\n");
            return 1;
        }
        std::printf("RESULT searchable_pdf ratio=%.3f size_ratio=%.3f\n", runs[0].seconds / runs[1].seconds,
                    double(ourSize) / double(theirSize));
        return 0;
    });
}
