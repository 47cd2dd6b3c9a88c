// Reads two pages with tervio-cli and with zbarimg, side by side, and prints both
// result sets for each: an A4 page at 300 DPI holding one QR code and one Code 128,
// and a photograph of 5 megapixels of a page lying at an angle on a desk (a QR code, a
// Code 128 and an EAN-13 in perspective, lit from one side, with camera noise).
// For each page: the ratio <tervio time / zbarimg time> and whether tervio-cli found
// every code zbarimg found. The two programs take turns, five timed runs each after
// one untimed run of each, and the median wall time of each counts.
// Last line: RESULT barcode ratio=<the larger of the two pages' ratios> (goal: at most
// 1.0, finding at least what zbarimg finds on both pages; the ratio is nan when it
// does not). An optional argument names a folder that receives the pages and is kept,
// for profiling the two programs by hand.

#define ZX_USE_UTF8
#include "common/BenchFolder.h"
#include "common/ChildProcess.h"

#include "imagekit/Picture.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <QDir>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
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

// The A4 page at 300 DPI: a QR code and a Code 128, each turned a little.
QImage A4Page()
{
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(QColor(245, 245, 240));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(700, 800);
    painter.rotate(2);
    painter.drawImage(-300, -300, Code(ZXing::BarcodeFormat::QRCode, "https://example.com/tervio/条码 2024-0001", 12, 0));
    painter.resetTransform();
    painter.translate(1300, 2400);
    painter.rotate(-1.5);
    painter.drawImage(-500, -100, Code(ZXing::BarcodeFormat::Code128, "TERVIO-2024-0001", 4, 50));
    return page;
}

// A photograph of 2592 x 1944 pixels as a document camera takes it: an A4 sheet with
// lines of print, a QR code, a Code 128 and an EAN-13 lies at an angle on a dark
// desk, seen in perspective, brighter on the side of the lamp, with sensor noise.
QImage PhotographedPage()
{
    constexpr int kWidth = 2592, kHeight = 1944;
    QImage sheet(1240, 1754, QImage::Format_RGB32);
    sheet.fill(QColor(246, 244, 238));
    {
        QPainter painter(&sheet);
        painter.setPen(QColor(60, 60, 64));
        for (int y = 120; y < 1650; y += 36)
            if (y < 300 || y > 1100)
                painter.fillRect(QRectF(110, y, 1020 - (y * 37) % 300, 12), QColor(70, 70, 74));
        painter.drawImage(120, 320, Code(ZXing::BarcodeFormat::QRCode, "https://example.com/tervio/photo 2024-0002", 7, 0));
        painter.drawImage(560, 360, Code(ZXing::BarcodeFormat::Code128, "PHOTO-2024-0002", 3, 40));
        painter.drawImage(600, 700, Code(ZXing::BarcodeFormat::EAN13, "4006381333931", 4, 45));
    }
    QImage photo(kWidth, kHeight, QImage::Format_RGB32);
    {
        QPainter painter(&photo);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(photo.rect(), QColor(92, 70, 52));
        // The sheet's corners in the photograph: the far edge is shorter, the sheet turned.
        const QPolygonF corners({QPointF(760, 150), QPointF(1960, 230), QPointF(2170, 1830), QPointF(420, 1760)});
        QTransform perspective;
        const QPolygonF flat({QPointF(0, 0), QPointF(sheet.width(), 0), QPointF(sheet.width(), sheet.height()),
                              QPointF(0, sheet.height())});
        if (QTransform::quadToQuad(flat, corners, perspective)) {
            painter.setTransform(perspective);
            painter.drawImage(0, 0, sheet);
        }
    }
    // Light from a lamp at the top left, falling off across the picture, and noise.
    std::mt19937 random(2024);
    QImage grey(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        const QRgb *from = reinterpret_cast<const QRgb *>(photo.constScanLine(y));
        QRgb *to = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const double light = 1.1 - 0.55 * std::hypot(x + 400.0, y + 300.0) / 3600.0;
            const int noise = int(random() % 13) - 6;
            const auto channel = [&](int value) { return std::clamp(int(value * light) + noise, 0, 255); };
            to[x] = qRgb(channel(qRed(from[x])), channel(qGreen(from[x])), channel(qBlue(from[x])));
        }
    }
    return grey;
}

struct PageResult
{
    double ratio = 0;
    bool findsAll = false;
    bool ok = false;
};

PageResult RacePage(const char *name, const QImage &page, const QDir &folder)
{
    PageResult result;
    imagekit::Picture picture(page.convertToFormat(QImage::Format_RGB888), 300, 300);
    picture.SetJpegQuality(90);
    const std::string path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".jpg")).toStdString();
    if (!picture.Save(QString::fromStdString(path), core::ImageType::Jpeg))
        return result;

    const std::vector<ChildRun> runs = MedianRuns({{CliPath(), "barcode", path}, {"zbarimg", "-q", path}}, 5);
    const ChildRun &tervio = runs[0];
    const ChildRun &zbar = runs[1];
    std::printf("%s, tervio-cli barcode: %.3f s wall, %.3f s user, %.3f s system (median of 5), %d codes\n%s", name,
                tervio.seconds, tervio.userSeconds, tervio.systemSeconds, Lines(tervio.out), tervio.out.c_str());
    std::printf("%s, zbarimg: %.3f s wall, %.3f s user, %.3f s system (median of 5), %d codes\n%s", name, zbar.seconds,
                zbar.userSeconds, zbar.systemSeconds, Lines(zbar.out), zbar.out.c_str());
    result.findsAll = FindsWhatZbarFinds(tervio.out, zbar.out);
    result.ok = tervio.exitCode == 0 && zbar.seconds > 0 && result.findsAll;
    result.ratio = zbar.seconds > 0 ? tervio.seconds / zbar.seconds : 0;
    std::printf("%s: tervio-cli finds every code zbarimg finds: %s; ratio=%.3f\n", name, result.findsAll ? "yes" : "no",
                result.ratio);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    return RunInBenchFolder(argc, argv, [](const QDir &folder) {
        const PageResult a4 = RacePage("a4-page", A4Page(), folder);
        const PageResult photograph = RacePage("photographed-page", PhotographedPage(), folder);
        if (!a4.ok || !photograph.ok) {
            std::printf("RESULT barcode ratio=nan\n");
            return 1;
        }
        std::printf("RESULT barcode ratio=%.3f\n", std::max(a4.ratio, photograph.ratio));
        return 0;
    });
}
