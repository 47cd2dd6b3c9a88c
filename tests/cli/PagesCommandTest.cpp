// tervio-cli pages: photographed pages laid flat and written as JPEG files.

#include "../engine_ocr/OcrTestSupport.h"
#include "CliRun.h"
#include "PagePhotographs.h"
#include "common/ExifJpeg.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <opencv2/imgproc.hpp>

using pagephotos::Scene;
using pagephotos::Script;

namespace {

// Copies row by row because QImage pads each row to a multiple of four bytes: 1001 pixels fill
// 3003 bytes of a 3004-byte row. The matrix must hold three bytes a pixel in RGB order. With a
// null format, QImage picks JPEG or PNG by the name's ending. A failed save is recorded, yet the
// path is still returned, so the caller goes on.
QString Save(const cv::Mat &rgb, const QString &path)
{
    QImage image(rgb.cols, rgb.rows, QImage::Format_RGB888);
    for (int y = 0; y < rgb.rows; ++y)
        std::memcpy(image.scanLine(y), rgb.ptr(y), size_t(rgb.cols) * 3);
    EXPECT_TRUE(image.save(path, nullptr, 92));
    return path;
}

// One page printed at 1000 x 1400 and photographed three degrees askew. The tests expect it back
// at about 800 x 1120, which is 0.8 of the printed size.
cv::Mat CurledPage()
{
    const cv::Size size(1000, 1400);
    const pagephotos::PageText text = pagephotos::Compose(Script::Latin, 2, size, 30);
    Scene scene;
    scene.degrees = 3;
    return pagephotos::Photograph({pagephotos::Print(text, size, 30)}, scene);
}

// Two pages of 800 x 1120 side by side. At scale 1.0 they take 1600 of the frame's 2200 pixels
// across and 1120 of its 1500 down, before the curl bends them, so desk stays visible around the
// book.
cv::Mat Spread()
{
    const cv::Size size(800, 1120);
    Scene scene;
    scene.frame = {2200, 1500};
    scene.pageScale = 1.0;
    scene.curl = 0.45;
    scene.rise = 0.18;
    pagephotos::PageText right = pagephotos::Compose(Script::Latin, 5, size, 30);
    right.lines.resize(8); // the end of a chapter: the right page is half empty
    return pagephotos::Photograph({pagephotos::Print(pagephotos::Compose(Script::Latin, 1, size, 30), size, 30),
                                      pagephotos::Print(right, size, 30)},
        scene);
}

// Skips empty parts, so the newline that ends the output adds no last entry. It splits at newlines
// only, so a path with a space, such as "open book-1.jpg", stays whole.
QStringList Lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Takes the size from the file's header without decoding the picture. A file that is missing or no
// JPEG fails the format check, and the size returned is then not to be relied on.
QSize JpegSize(const QString &path)
{
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("jpeg")) << qPrintable(path);
    return reader.size();
}

} // namespace

// Gives a spread and a single page to one run. Output lines must follow the order of the
// arguments, and within a spread the left page comes before the right. Numbering starts again at 1
// for each picture, and a PNG source still yields a .jpg.
TEST(PagesCommand, WritesEachPhotographsPagesInReadingOrder)
{
    const QString in = testsupport::MakeTempFolder(QStringLiteral("pages-in"));
    const QString out = testsupport::MakeTempFolder(QStringLiteral("pages-out"));
    const QString spread = Save(Spread(), in + QStringLiteral("/open book.jpg"));
    const QString page = Save(CurledPage(), in + QStringLiteral("/page.png"));

    const CliRun run
        = RunCli({QStringLiteral("pages"), QStringLiteral("--book"), QStringLiteral("--output"), out, spread, page});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // A single page photographed with --book has no spine: it stays one page.
    ASSERT_EQ(Lines(run.out),
        (QStringList {out + QStringLiteral("/open book-1.jpg"), out + QStringLiteral("/open book-2.jpg"),
            out + QStringLiteral("/page-1.jpg")}));
    // Left page, right page: each a page as the book prints it.
    for (const QString &name : {QStringLiteral("open book-1.jpg"), QStringLiteral("open book-2.jpg")}) {
        SCOPED_TRACE(qPrintable(name));
        const QSize size = JpegSize(out + QLatin1Char('/') + name);
        // The tolerance allows 750 to 850 across and 1070 to 1170 down. A spread left in one piece
        // would be about 1600 wide and fail.
        EXPECT_NEAR(size.width(), 800, 50);
        EXPECT_NEAR(size.height(), 1120, 50);
    }
    const QSize size = JpegSize(out + QStringLiteral("/page-1.jpg"));
    EXPECT_NEAR(size.width(), 800, 50);
    EXPECT_NEAR(size.height(), 1120, 50);
    // Nothing beside the pages: no temporary files left.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // Without --book the spread is one page.
    const QString single = testsupport::MakeTempFolder(QStringLiteral("pages-single"));
    // A separate output folder keeps the names of the first run from being taken, so the number 1
    // is free again.
    const CliRun one = RunCli({QStringLiteral("pages"), QStringLiteral("--output"), single, spread});
    EXPECT_EQ(one.exitCode, 0) << qPrintable(one.err);
    EXPECT_EQ(Lines(one.out), QStringList {single + QStringLiteral("/open book-1.jpg")});
}

// Without --output the pages go beside the picture, so the picture, a stranger's file and the
// results of two runs share one folder.
TEST(PagesCommand, NeverReplacesAFileButTakesTheNextFreeName)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("pages-beside"));
    const QString page = Save(CurledPage(), folder + QStringLiteral("/scan 7.jpg"));
    {
        // The inner scope closes the file, which flushes its text to disk before the command runs.
        QFile taken(folder + QStringLiteral("/scan 7-1.jpg"));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("someone's file");
    }
    const CliRun first = RunCli({QStringLiteral("pages"), page});
    EXPECT_EQ(first.exitCode, 0) << qPrintable(first.err);
    EXPECT_EQ(Lines(first.out), QStringList {folder + QStringLiteral("/scan 7-2.jpg")});
    // By now -1 belongs to the stranger's file and -2 to the first run, so the next free number is
    // 3.
    const CliRun second = RunCli({QStringLiteral("pages"), page});
    EXPECT_EQ(Lines(second.out), QStringList {folder + QStringLiteral("/scan 7-3.jpg")});
    QFile taken(folder + QStringLiteral("/scan 7-1.jpg"));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("someone's file"));
    // Called only for its check that the file is a JPEG; the size is ignored.
    JpegSize(folder + QStringLiteral("/scan 7-3.jpg"));
    // The picture, the file already there, and one page from each of the two runs make four.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// Mixes three pictures that must be skipped with two that must be written. The exit status is 1 as
// soon as one picture is skipped, even though the others succeed, so a script has to read the
// output to learn what was written.
TEST(PagesCommand, PicturesWithoutAPageAreReportedWithTheReasonAndTheOthersGoOn)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("pages-bad"));
    Scene scene;
    const QString desk = Save(pagephotos::EmptyDesk(scene), folder + QStringLiteral("/desk.png"));
    cv::Mat noise(600, 800, CV_8UC3);
    // The upper bound is exclusive: the bytes run from 0 to 255.
    cv::randu(noise, 0, 256);
    const QString noisy = Save(noise, folder + QStringLiteral("/noise.png"));
    Scene offEdge;
    offEdge.offset = {700, 0};
    const cv::Size size(1000, 1400);
    const QString cut = Save(
        pagephotos::Photograph({pagephotos::Print(pagephotos::Compose(Script::Latin, 0, size, 30), size, 30)}, offEdge),
        folder + QStringLiteral("/cut.png"));
    // Named .jpg but holding plain text, so the name alone cannot make it a picture.
    const QString text = folder + QStringLiteral("/notes.jpg");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const QString page = Save(CurledPage(), folder + QStringLiteral("/page.jpg"));

    const CliRun run = RunCli({QStringLiteral("pages"), desk, noisy, cut, text, page});
    EXPECT_EQ(run.exitCode, 1);
    // A page running off the picture's edge is a page: the part inside the picture.
    EXPECT_EQ(Lines(run.out), (QStringList {folder + QStringLiteral("/cut-1.jpg"), folder + QStringLiteral("/page-1.jpg")}));
    const QStringList errors = Lines(run.err);
    // Must stay an assertion that ends the test, because the lines below index the list up to
    // errors[2]. Errors come in the order of the arguments: desk, noise, then the text file.
    ASSERT_EQ(errors.size(), 3) << qPrintable(run.err);
    EXPECT_TRUE(
        errors[0].startsWith(QStringLiteral("tervio-cli: skipped ") + desk + QStringLiteral(": no page found")));
    EXPECT_TRUE(
        errors[1].startsWith(QStringLiteral("tervio-cli: skipped ") + noisy + QStringLiteral(": no page found")));
    EXPECT_EQ(
        errors[2], QStringLiteral("tervio-cli: skipped ") + text + QStringLiteral(": cannot be read as a picture"));
    // Only the two pages were written.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 7);
}

// Wrong arguments end with status 2, while an output folder that does not exist ends with 1. The
// name a.jpg is never created: the unknown option must be refused with 2, and the message must be
// about the folder, whatever becomes of the picture.
TEST(PagesCommand, UsageErrorsAndHelp)
{
    EXPECT_EQ(RunCli({QStringLiteral("pages")}).exitCode, 2);
    EXPECT_EQ(RunCli({QStringLiteral("pages"), QStringLiteral("--colour"), QStringLiteral("a.jpg")}).exitCode, 2);
    const CliRun missing = RunCli({QStringLiteral("pages"), QStringLiteral("--output"),
        testsupport::SandboxRoot() + QStringLiteral("/no such folder"), QStringLiteral("a.jpg")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("does not exist")));
    const CliRun help = RunCli({QStringLiteral("pages"), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--book")));
    EXPECT_TRUE(RunCli({QStringLiteral("--help")}).out.contains(QStringLiteral("pages [--book]")));
}

// Compares two readings by the same command instead of demanding a fixed rate, so what the
// recogniser misreads even on flat print is not blamed on the flattening.
TEST(PagesCommand, OcrReadsAPhotographedPageAsWellAsThePagePrintedFlat)
{
    // tervio-cli ocr on the photograph itself: the page is found and laid flat first.
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("pages-ocr"));
    const cv::Size size(1000, 1400);
    const pagephotos::PageText text = pagephotos::Compose(Script::Latin, 2, size, 30);
    const cv::Mat printed = pagephotos::Print(text, size, 30);
    Scene scene;
    scene.degrees = -4;
    scene.spineOnLeft = true;
    const QString photo = Save(pagephotos::Photograph({printed}, scene), folder + QStringLiteral("/photo.jpg"));
    cv::Mat flat;
    // Shrinks the flat print by the scale the scene photographs it at, so both pictures show
    // letters of about the same size. Without this the flat page would have larger letters and the
    // comparison would be uneven. INTER_AREA averages the pixels it merges, which keeps thin
    // strokes.
    cv::resize(printed, flat, {}, scene.pageScale, scene.pageScale, cv::INTER_AREA);
    const QString flatPath = Save(flat, folder + QStringLiteral("/flat.png"));
    const auto read = [](const QString &picture) {
        const CliRun run = RunCli({QStringLiteral("ocr"), QStringLiteral("--lang"), QStringLiteral("eng"),
            QStringLiteral("--output"), QStringLiteral("-"), picture});
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
        // Nothing but the text: no library has its say on the terminal.
        EXPECT_EQ(run.err, QString());
        return run.out.toStdString();
    };
    const double flatRate = pagephotos::CharacterErrorRate(read(flatPath), text.Squeezed());
    const double photoRate = pagephotos::CharacterErrorRate(read(photo), text.Squeezed());
    std::printf("character error rate, tervio-cli ocr: flat %.3f, photograph %.3f\n", flatRate, photoRate);
    // A flat rate of 0.010 allows the photograph up to 0.050.
    EXPECT_LE(photoRate, flatRate + 0.04);
}

TEST(PagesCommand, PagesPhotographedSidewaysOrUpsideDownComeOutUpright)
{
    // The same photograph as a camera stores it when held turned: with an EXIF tag that
    // says how to turn it, as phones write, or without one.
    const QString in = testsupport::MakeTempFolder(QStringLiteral("pages-turned-in"));
    const QString out = testsupport::MakeTempFolder(QStringLiteral("pages-turned-out"));
    const cv::Size size(1000, 1400);
    const pagephotos::PageText text = pagephotos::Compose(Script::Latin, 3, size, 30);
    Scene scene;
    scene.degrees = 2;
    const cv::Mat photo = pagephotos::Photograph({pagephotos::Print(text, size, 30)}, scene);
    // Rotates into a new matrix, so each row of the table starts from the same unturned
    // photograph.
    const auto turned = [&photo](int code) {
        cv::Mat turnedPhoto;
        cv::rotate(photo, turnedPhoto, code);
        return turnedPhoto;
    };
    // Rewrites the file in place with the tag added. The pixels stay turned; only the tag says how
    // to show them.
    const auto tagged = [](const QString &path, int orientation) {
        const QByteArray bytes = testsupport::ReadFile(path);
        const std::vector<uint8_t> withTag
            = testsupport::WithExifOrientation(std::vector<uint8_t>(bytes.begin(), bytes.end()), orientation);
        EXPECT_TRUE(testsupport::WriteFile(
            path, QByteArray(reinterpret_cast<const char *>(withTag.data()), qsizetype(withTag.size()))));
        return path;
    };
    // Chinese print, whose characters tell nothing by their height: Tesseract's
    // orientation detection decides.
    const cv::Mat chinese = pagephotos::Photograph(
        {pagephotos::Print(pagephotos::Compose(Script::Chinese, 1, size, 32), size, 32)}, scene);
    cv::Mat chineseSideways, chineseUpsideDown;
    cv::rotate(chinese, chineseSideways, cv::ROTATE_90_COUNTERCLOCKWISE);
    cv::rotate(chinese, chineseUpsideDown, cv::ROTATE_180);
    struct Row
    {
        const char *name;
        QString path;
        bool latin = true;
    };
    // Each tag undoes the turn made here: 6 asks for a quarter turn clockwise, so the pixels are
    // stored turned counterclockwise; 8 is the reverse; 3 asks for a half turn. The untagged rows
    // leave only the page's content to go by.
    const Row rows[] = {
        {"tagged 6", tagged(Save(turned(cv::ROTATE_90_COUNTERCLOCKWISE), in + QStringLiteral("/tagged6.jpg")), 6)},
        {"tagged 8", tagged(Save(turned(cv::ROTATE_90_CLOCKWISE), in + QStringLiteral("/tagged8.jpg")), 8)},
        {"tagged 3", tagged(Save(turned(cv::ROTATE_180), in + QStringLiteral("/tagged3.jpg")), 3)},
        {"sideways without a tag", Save(turned(cv::ROTATE_90_CLOCKWISE), in + QStringLiteral("/sideways.jpg"))},
        {"upside down without a tag", Save(turned(cv::ROTATE_180), in + QStringLiteral("/upsidedown.jpg"))},
        {"Chinese sideways without a tag", Save(chineseSideways, in + QStringLiteral("/chinese-sideways.jpg")), false},
        {"Chinese upside down without a tag", Save(chineseUpsideDown, in + QStringLiteral("/chinese-upsidedown.jpg")), false},
    };
    // Without the tesseract program only the size is checked, and that cannot tell an upright page
    // from one upside down.
    const bool haveTesseract = ocrtest::HasProgram(QStringLiteral("tesseract"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = RunCli({QStringLiteral("pages"), QStringLiteral("--output"), out, row.path});
        // An assertion, so the first row that fails ends the test and later rows do not run.
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
        const QStringList written = Lines(run.out);
        // Guards the calls to first() below. The path is taken from the output, not built here,
        // because all rows share one output folder.
        ASSERT_EQ(written.size(), 1);
        // Upright: as tall as the printed page, and read by the tesseract command as well
        // as the page printed flat.
        const QSize page = JpegSize(written.first());
        // Catches pages left sideways; a half turn passes this and is left to the reading below.
        EXPECT_GT(page.height(), page.width());
        if (haveTesseract && !row.latin) {
            // Page segmentation mode 0 detects orientation and script without reading text.
            // "Rotate: 0" means no turn is needed; 90, 180 and 270 do not contain that string.
            const QByteArray detected = ocrtest::RunProgram(
                QStringLiteral("tesseract"), {written.first(), QStringLiteral("-"), QStringLiteral("--psm"), QStringLiteral("0")});
            // A null result skips the check, while an empty one that is not null fails it.
            if (!detected.isNull()) {
                EXPECT_TRUE(detected.contains("Rotate: 0")) << detected.constData();
            }
        } else if (haveTesseract) {
            const double rate = pagephotos::CharacterErrorRate(
                ocrtest::TesseractCommandText(written.first(), QStringLiteral("eng")).toStdString(), text.Squeezed());
            // Fewer than one character error in ten is allowed, which a page read upside down
            // would far exceed.
            EXPECT_LT(rate, 0.1) << "character error rate";
        }
    }
}
