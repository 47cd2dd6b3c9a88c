// Reads two pages with tervio-cli and with zbarimg, side by side, and prints both
// result sets for each: an A4 page at 300 DPI holding one QR code and one Code 128,
// and a photograph of 5 megapixels of a page lying at an angle on a desk (a QR code, a
// Code 128 and an EAN-13 in perspective, lit from one side, with camera noise).
// For each page: the ratio <tervio time / zbarimg time> and whether tervio-cli found
// every code zbarimg found. The two programs take turns, five timed runs each after
// one untimed run of each, and the median wall time of each counts.
//
// Then a folder of mixed codes: every symbology the library reads, each as a pure
// scan, on a page turned a little and photographed on a desk (blurred, noisy, JPEG),
// and, when the folder of barcode sample pictures is there (TERVIO_BARCODE_SAMPLES, or
// ../shared/barcodes beside the source tree), those pictures with their expected
// contents. tervio-cli reads the whole folder in one run; the reference is a plain
// ZXing-cpp reader (every format, try harder, try rotations, and a second pass over
// the inverted picture), also one run over the folder (ZXing-cpp 1.4.0 aborts on some
// pictures; it then goes on with the next picture in a new run, and the runs' times
// add up). For each program: the pictures whose expected content it found, and the
// median wall time of five runs taken in turns.
//
// Last line: RESULT barcode ratio=<the largest of the three ratios> (goal: at most
// 1.0, finding at least what zbarimg finds on both pages and at least what the ZXing
// reader finds in the folder; the ratio is nan when it does not). An optional argument
// names a folder that receives the pictures and is kept, for profiling by hand.

#define ZX_USE_UTF8
#include "common/BenchFolder.h"
#include "common/ChildProcess.h"

#include "barcode/BarcodeContent.h"
#include "core/PictureCodec.h"
#include "core/PixelConversion.h"
#include "imagekit/Picture.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// The folder of mixed codes ------------------------------------------------------

struct Sample
{
    std::string path;
    // The code it holds: ZXing-cpp's format name and the content's bytes; an empty type
    // accepts any type (sample pictures, which give only the content).
    std::string type;
    std::string content;
};

// Every symbology the library reads, as ZXing-cpp's writer makes it.
struct Symbology
{
    ZXing::BarcodeFormat format;
    const char *type;
    const char *text;
};
const Symbology kSymbologies[] = {
    {ZXing::BarcodeFormat::QRCode, "QRCode", "https://example.com/tervio/条码 0001"},
    {ZXing::BarcodeFormat::DataMatrix, "DataMatrix", "Tervio DataMatrix 0002"},
    {ZXing::BarcodeFormat::Aztec, "Aztec", "Tervio Aztec 0003 with a little more text"},
    {ZXing::BarcodeFormat::PDF417, "PDF417", "Tervio PDF417 0004"},
    {ZXing::BarcodeFormat::Code128, "Code128", "TERVIO-0005"},
    {ZXing::BarcodeFormat::Code39, "Code39", "TERVIO39"},
    {ZXing::BarcodeFormat::Code93, "Code93", "TERVIO93"},
    {ZXing::BarcodeFormat::EAN13, "EAN-13", "4006381333931"},
    {ZXing::BarcodeFormat::EAN8, "EAN-8", "96385074"},
    {ZXing::BarcodeFormat::UPCA, "UPC-A", "036000291452"},
    {ZXing::BarcodeFormat::UPCE, "UPC-E", "01234565"},
    {ZXing::BarcodeFormat::ITF, "ITF", "1234567890"},
    {ZXing::BarcodeFormat::Codabar, "Codabar", "123456"},
};

bool IsMatrix(ZXing::BarcodeFormat format)
{
    return ZXing::BarcodeFormats(ZXing::BarcodeFormat::MatrixCodes).testFlag(format);
}

bool SaveAs(const QImage &image, const std::string &path, core::ImageType type)
{
    imagekit::Picture picture(image.convertToFormat(QImage::Format_RGB888), 300, 300);
    picture.SetJpegQuality(85);
    return picture.Save(QString::fromStdString(path), type);
}

// A desk photograph of a sheet holding the code: turned, blurred, lit from one side,
// with sensor noise.
QImage PhotographOf(const QImage &code, std::mt19937 &random)
{
    constexpr int kWidth = 1600, kHeight = 1200;
    QImage sheet(900, 700, QImage::Format_RGB32);
    sheet.fill(QColor(244, 242, 236));
    QPainter(&sheet).drawImage((sheet.width() - code.width()) / 2, (sheet.height() - code.height()) / 2, code);
    QImage photo(kWidth, kHeight, QImage::Format_RGB32);
    {
        QPainter painter(&photo);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(photo.rect(), QColor(96, 74, 56));
        painter.translate(kWidth / 2.0, kHeight / 2.0);
        painter.rotate(double(int(random() % 25)) - 12);
        painter.scale(0.9, 0.9);
        painter.drawImage(QPointF(-sheet.width() / 2.0, -sheet.height() / 2.0), sheet);
    }
    photo = photo.scaled(kWidth * 2 / 3, kHeight * 2 / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int y = 0; y < kHeight; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const double light = 1.08 - 0.4 * std::hypot(x + 300.0, y + 200.0) / 2400.0;
            const int noise = int(random() % 11) - 5;
            const auto channel = [&](int value) { return std::clamp(int(value * light) + noise, 0, 255); };
            row[x] = qRgb(channel(qRed(row[x])), channel(qGreen(row[x])), channel(qBlue(row[x])));
        }
    }
    return photo;
}

std::vector<Sample> MixedFolder(const QDir &folder)
{
    std::vector<Sample> samples;
    std::mt19937 random(39);
    for (const Symbology &symbology : kSymbologies) {
        const bool matrix = IsMatrix(symbology.format);
        const QImage code = Code(symbology.format, symbology.text, matrix ? 4 : 3, 50);
        const std::string name = folder.filePath(QString::fromLatin1(symbology.type)).toStdString();
        // A pure scan of the code alone, black and white.
        if (SaveAs(code, name + "-scan.png", core::ImageType::Png))
            samples.push_back({name + "-scan.png", symbology.type, symbology.text});
        // An A4 page at 150 DPI with the code turned a little.
        QImage page(1240, 1754, QImage::Format_RGB32);
        page.fill(QColor(250, 250, 248));
        {
            QPainter painter(&page);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.translate(500 + int(random() % 240), 600 + int(random() % 500));
            painter.rotate(double(int(random() % 7)) - 3);
            painter.drawImage(QPointF(-code.width() / 2.0, -code.height() / 2.0), code);
        }
        if (SaveAs(page, name + "-page.png", core::ImageType::Png))
            samples.push_back({name + "-page.png", symbology.type, symbology.text});
        if (SaveAs(PhotographOf(code, random), name + "-photo.jpg", core::ImageType::Jpeg))
            samples.push_back({name + "-photo.jpg", symbology.type, symbology.text});
    }
    return samples;
}

// The barcode sample pictures, when their folder is there.
std::vector<Sample> SamplePictures()
{
    QString where = qEnvironmentVariable("TERVIO_BARCODE_SAMPLES");
    if (where.isEmpty())
        for (const char *candidate : {"/../shared/barcodes", "/../../shared/barcodes"})
            if (QDir(QStringLiteral(TERVIO_SOURCE_DIR) + QLatin1String(candidate)).exists()) {
                where = QDir(QStringLiteral(TERVIO_SOURCE_DIR) + QLatin1String(candidate)).absolutePath();
                break;
            }
    std::vector<Sample> samples;
    if (where.isEmpty())
        return samples;
    const QDir folder(where);
    for (const QFileInfo &picture : folder.entryInfoList({QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files,
                                                         QDir::Name)) {
        QFile expected(folder.filePath(picture.completeBaseName() + QStringLiteral(".txt")));
        if (!expected.exists())
            expected.setFileName(folder.filePath(picture.completeBaseName() + QStringLiteral(".bin")));
        if (expected.open(QIODevice::ReadOnly))
            samples.push_back({picture.filePath().toStdString(), {}, expected.readAll().toStdString()});
    }
    return samples;
}

// The plain ZXing-cpp reader of the reference: one line per code, as tervio-cli prints
// them, after a line "#PATH" before each picture (so that a run that aborts shows where).
int ZXingReader(int count, char **paths)
{
    for (int i = 0; i < count; ++i) {
        std::printf("#%s\n", paths[i]);
        std::fflush(stdout);
        core::PixelBuffer picture;
        if (!core::LoadPictureFile(paths[i], core::ImageType::None, picture))
            continue;
        core::PixelBuffer grey = core::ConvertToGrey(picture.View());
        if (grey.IsNull())
            continue;
        ZXing::DecodeHints hints;
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        ZXing::Results results;
        for (int inverted = 0; inverted < 2; ++inverted) {
            if (inverted)
                for (int y = 0; y < grey.Height(); ++y)
                    for (int x = 0; x < grey.Width(); ++x)
                        grey.Row(y)[x] = uint8_t(255 - grey.Row(y)[x]);
            const ZXing::ImageView image(grey.Row(0), grey.Width(), grey.Height(), ZXing::ImageFormat::Lum,
                                         int(grey.Stride()));
            for (ZXing::Result &result : ZXing::ReadBarcodes(image, hints)) {
                const bool known = std::any_of(results.begin(), results.end(), [&](const ZXing::Result &other) {
                    return other.format() == result.format() && other.bytes() == result.bytes();
                });
                if (result.isValid() && !known)
                    results.push_back(std::move(result));
            }
        }
        for (const ZXing::Result &result : results) {
            std::string content = result.text();
            if (result.contentType() == ZXing::ContentType::Binary)
                content.assign(result.bytes().begin(), result.bytes().end());
            std::printf("%s\t%s\t%s\n", paths[i], ZXing::ToString(result.format()),
                        qPrintable(EscapedContent(QByteArray::fromStdString(content), true)));
        }
        std::fflush(stdout);
    }
    return 0;
}

struct FolderRun
{
    double seconds = 0;
    std::string out;
    int aborted = 0;
};

// The ZXing reader over the pictures, a new run after each picture it aborts on.
FolderRun RunZXingReader(const std::string &self, const std::vector<Sample> &samples)
{
    FolderRun total;
    size_t next = 0;
    while (next < samples.size()) {
        std::vector<std::string> argv = {self, "--zxing-reader"};
        for (size_t i = next; i < samples.size(); ++i)
            argv.push_back(samples[i].path);
        const ChildRun run = RunChild(argv);
        total.seconds += run.seconds;
        total.out += run.out;
        if (run.exitCode == 0)
            break;
        // Where it stopped: the picture after the last one it began.
        const size_t mark = run.out.rfind('#');
        const std::string last = mark == std::string::npos ? std::string() : run.out.substr(mark + 1, run.out.find('\n', mark) - mark - 1);
        size_t at = next;
        while (at < samples.size() && samples[at].path != last)
            ++at;
        ++total.aborted;
        next = at + 1;
    }
    return total;
}

// The content of a line's third field as bytes again.
std::string Unescaped(const std::string &field)
{
    std::string bytes;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 >= field.size()) {
            bytes += field[i];
            continue;
        }
        const char next = field[++i];
        if (next == 'x' && i + 2 < field.size() + 1) {
            bytes += char(std::stoi(field.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            bytes += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
    }
    return bytes;
}

// The samples whose code the output holds, with the right type and content.
std::vector<bool> Found(const std::vector<Sample> &samples, const std::string &out)
{
    std::vector<bool> found(samples.size(), false);
    for (const std::string &line : SplitLines(out)) {
        const size_t first = line.find('\t'), second = line.find('\t', first + 1);
        if (line.empty() || line[0] == '#' || second == std::string::npos)
            continue;
        const std::string path = line.substr(0, first), type = line.substr(first + 1, second - first - 1);
        std::string content = Unescaped(line.substr(second + 1));
        for (size_t i = 0; i < samples.size(); ++i) {
            if (samples[i].path != path)
                continue;
            // A UPC-A number is also the EAN-13 number with a 0 in front.
            const bool same = content == samples[i].content || (type == "UPC-A" && "0" + content == samples[i].content);
            if (same && (samples[i].type.empty() || samples[i].type == type))
                found[i] = true;
        }
    }
    return found;
}

PageResult RaceFolder(const QDir &folder, const std::string &self)
{
    PageResult result;
    std::vector<Sample> samples = MixedFolder(folder);
    const size_t made = samples.size();
    const std::vector<Sample> more = SamplePictures();
    samples.insert(samples.end(), more.begin(), more.end());
    std::vector<std::string> tervioArgv = {CliPath(), "barcode"};
    for (const Sample &sample : samples)
        tervioArgv.push_back(sample.path);

    RunChild(tervioArgv);
    RunZXingReader(self, samples);
    std::vector<double> tervioTimes, zxingTimes;
    ChildRun tervio;
    FolderRun zxing;
    for (int i = 0; i < 5; ++i) {
        tervio = RunChild(tervioArgv);
        tervioTimes.push_back(tervio.seconds);
        zxing = RunZXingReader(self, samples);
        zxingTimes.push_back(zxing.seconds);
    }
    std::sort(tervioTimes.begin(), tervioTimes.end());
    std::sort(zxingTimes.begin(), zxingTimes.end());
    const std::vector<bool> byTervio = Found(samples, tervio.out), byZXing = Found(samples, zxing.out);
    int tervioCount = 0, zxingCount = 0, both = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        tervioCount += byTervio[i];
        zxingCount += byZXing[i];
        both += byTervio[i] && byZXing[i];
        if (!byTervio[i] || !byZXing[i])
            std::printf("  %s: tervio-cli %s, ZXing reader %s\n", QFileInfo(QString::fromStdString(samples[i].path)).fileName().toUtf8().constData(),
                        byTervio[i] ? "found it" : "did not find it", byZXing[i] ? "found it" : "did not find it");
    }
    std::printf("mixed-codes, %zu pictures (%zu made here, %zu sample pictures)\n", samples.size(), made, more.size());
    std::printf("mixed-codes, tervio-cli barcode: %.3f s wall (median of 5), %d pictures with their code\n",
                tervioTimes[2], tervioCount);
    std::printf("mixed-codes, ZXing reader: %.3f s wall (median of 5), %d pictures with their code, %d runs aborted\n",
                zxingTimes[2], zxingCount, zxing.aborted);
    result.findsAll = both == zxingCount;
    result.ok = tervio.exitCode == 0 && zxingTimes[2] > 0 && result.findsAll;
    result.ratio = zxingTimes[2] > 0 ? tervioTimes[2] / zxingTimes[2] : 0;
    std::printf("mixed-codes: tervio-cli finds every code the ZXing reader finds: %s; ratio=%.3f\n",
                result.findsAll ? "yes" : "no", result.ratio);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--zxing-reader")
        return ZXingReader(argc - 2, argv + 2);
    const std::string self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toStdString();
    return RunInBenchFolder(argc, argv, [&self](const QDir &folder) {
        const PageResult a4 = RacePage("a4-page", A4Page(), folder);
        const PageResult photograph = RacePage("photographed-page", PhotographedPage(), folder);
        const PageResult mixed = RaceFolder(folder, self);
        if (!a4.ok || !photograph.ok || !mixed.ok) {
            std::printf("RESULT barcode ratio=nan\n");
            return 1;
        }
        std::printf("RESULT barcode ratio=%.3f\n", std::max({a4.ratio, photograph.ratio, mixed.ratio}));
        return 0;
    });
}
