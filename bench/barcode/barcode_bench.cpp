// Reads an A4 page at 300 DPI holding one QR code and one Code 128 with tervio-cli and
// with zbarimg, side by side, and prints both result sets.
// Last line: RESULT barcode ratio=<tervio time / zbarimg time> (goal: at most 1.0,
// finding at least what zbarimg finds, which the line above it states; the ratio is
// nan when it does not). The two programs take turns, five timed runs
// each after one untimed run of each, and the median wall time of each counts.
// An optional argument names a folder that receives the page and is kept, for
// profiling the two programs by hand.

#define ZX_USE_UTF8
#include "common/BenchFolder.h"
#include "common/ChildProcess.h"

#include "imagekit/Picture.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

QImage Code(ZXing::BarcodeFormat format, const std::string &text, int scale, int barHeight)
{
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format)
                                        .setEncoding(ZXing::CharacterSet::UTF8)
                                        .setMargin(format == ZXing::BarcodeFormat::QRCode ? 4 : 10)
                                        .encode(text, 0, barHeight);
    QImage image(matrix.width() * scale, matrix.height() * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            if (matrix.get(x, y))
                painter.fillRect(x * scale, y * scale, scale, scale, Qt::black);
    return image;
}

std::vector<std::string> SplitLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Every content zbarimg printed ("TYPE:content") among tervio-cli's lines
// ("file<TAB>type<TAB>content"); the two name the symbologies differently.
bool FindsWhatZbarFinds(const std::string &tervioOut, const std::string &zbarOut)
{
    std::vector<std::string> contents;
    for (const std::string &line : SplitLines(tervioOut)) {
        const size_t tab = line.find('\t', line.find('\t') + 1);
        if (tab != std::string::npos)
            contents.push_back(line.substr(tab + 1));
    }
    for (const std::string &line : SplitLines(zbarOut)) {
        const size_t colon = line.find(':');
        const std::string content = colon == std::string::npos ? line : line.substr(colon + 1);
        if (std::find(contents.begin(), contents.end(), content) == contents.end())
            return false;
    }
    return true;
}

int Lines(const std::string &text)
{
    return int(SplitLines(text).size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    QDir folder;
    if (!OpenBenchFolder(argc, argv, temporary, folder))
        return 1;
    const std::string cli = CliPath();

    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(QColor(245, 245, 240));
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(700, 800);
        painter.rotate(2);
        painter.drawImage(-300, -300, Code(ZXing::BarcodeFormat::QRCode, "https://example.com/tervio/条码 2024-0001", 12, 0));
        painter.resetTransform();
        painter.translate(1300, 2400);
        painter.rotate(-1.5);
        painter.drawImage(-500, -100, Code(ZXing::BarcodeFormat::Code128, "TERVIO-2024-0001", 4, 50));
    }
    imagekit::Picture picture(page.convertToFormat(QImage::Format_RGB888), 300, 300);
    picture.SetJpegQuality(90);
    const std::string path = folder.filePath(QStringLiteral("page.jpg")).toStdString();
    if (!picture.Save(QString::fromStdString(path), core::ImageType::Jpeg))
        return 1;

    const std::vector<ChildRun> runs = MedianRuns({{cli, "barcode", path}, {"zbarimg", "-q", path}}, 5);
    const ChildRun &tervio = runs[0];
    const ChildRun &zbar = runs[1];
    std::printf("tervio-cli barcode: %.3f s wall, %.3f s user, %.3f s system (median of 5), %d codes\n%s", tervio.seconds,
                tervio.userSeconds, tervio.systemSeconds, Lines(tervio.out), tervio.out.c_str());
    std::printf("zbarimg: %.3f s wall, %.3f s user, %.3f s system (median of 5), %d codes\n%s", zbar.seconds,
                zbar.userSeconds, zbar.systemSeconds, Lines(zbar.out), zbar.out.c_str());
    const bool findsAll = FindsWhatZbarFinds(tervio.out, zbar.out);
    std::printf("tervio-cli finds every code zbarimg finds: %s\n", findsAll ? "yes" : "no");
    if (tervio.exitCode != 0 || zbar.seconds <= 0 || !findsAll) {
        std::printf("RESULT barcode ratio=nan\n");
        return 1;
    }
    std::printf("RESULT barcode ratio=%.3f\n", tervio.seconds / zbar.seconds);
    return 0;
}
