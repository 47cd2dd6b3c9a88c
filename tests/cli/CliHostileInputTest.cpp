// tervio-cli given what an attacker or a slip of the hand gives it: an output name that
// is one of the pictures, results that already exist, pictures that lie about their
// size, a TIFF of many pages, all under a 2 GB address-space limit where it matters.

#include "CliRun.h"
#include "common/TestSupport.h"
#include "imagekit/Picture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <vector>

namespace {

QStringList Entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QByteArray PictureBytes(core::ImageType type, int width = 64, int height = 48)
{
    imagekit::Picture picture(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            picture.ScanLine(y)[x] = uint8_t(x * 5 + y * 3);
    std::vector<uint8_t> bytes;
    picture.SaveMemory(bytes, type);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// A JPEG of about a kilobyte whose frame header claims width x height, with no picture data.
QByteArray LyingJpeg(int width, int height)
{
    QByteArray b("\xFF\xD8", 2);
    const char sof[] = {'\xFF', '\xC0', 0, 17, 8, 0, 0, 0, 0, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
    QByteArray frame(sof, sizeof sof);
    qToBigEndian<quint16>(quint16(height), frame.data() + 5);
    qToBigEndian<quint16>(quint16(width), frame.data() + 7);
    b += frame;
    b += QByteArray(1000, '\x55'); // what would be scan data, cut off
    return b;
}

// A PNG signature and header for width x height, a few bytes of data and the end.
QByteArray LyingPng(int width, int height)
{
    QByteArray b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    char header[13] = {};
    qToBigEndian<quint32>(quint32(width), header);
    qToBigEndian<quint32>(quint32(height), header + 4);
    header[8] = 8;
    header[9] = 2;
    b += QByteArray(header, 13);
    b += QByteArray(4, '\0'); // (checksum)
    b += QByteArray("\0\0\0\x08IDAT\x78\x9c\x63\x60\x00\x00\x00\x02\0\0\0\0\0\0\0\0IEND\xae\x42\x60\x82", 36);
    return b;
}

// A little-endian TIFF of `pages` pages of 1 x 1 grey pixels, one directory each.
QByteArray ManyPageTiff(int pages)
{
    QByteArray b("II\x2a\0", 4);
    b += QByteArray(4, '\0');
    auto put16 = [&b](quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); };
    auto put32 = [&b](quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); };
    qToLittleEndian<quint32>(8, b.data() + 4);
    for (int page = 0; page < pages; ++page) {
        const quint32 start = quint32(b.size());
        const quint16 entries = 8;
        const quint32 pixel = start + 2 + entries * 12 + 4;
        put16(entries);
        auto entry = [&](quint16 tag, quint16 type, quint32 value) {
            put16(tag);
            put16(type);
            put32(1);
            if (type == 3) {
                put16(quint16(value));
                put16(0);
            } else {
                put32(value);
            }
        };
        entry(256, 3, 1);     // width
        entry(257, 3, 1);     // height
        entry(258, 3, 8);     // bits per sample
        entry(259, 3, 1);     // no compression
        entry(262, 3, 1);     // black is zero
        entry(273, 4, pixel); // strip offset
        entry(278, 3, 1);     // rows per strip
        entry(279, 4, 1);     // strip bytes
        put32(page + 1 < pages ? pixel + 2 : 0);
        b.append(char(page & 0xff));
        b.append('\0');
    }
    return b;
}

// tervio-cli with its address space limited as a small machine or a careful admin would.
CliRun RunCliLimited(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("prlimit"), QStringList{QStringLiteral("--as=2147483648"), QStringLiteral("--"),
                                                         testsupport::BinFolder() + QStringLiteral("/tervio-cli")}
                                                 + arguments);
    CliRun run;
    if (!process.waitForFinished(180000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Output names the pdf command must refuse: with exit status 2, a line that says why,
// and not a byte written anywhere.
TEST(CliHostileInput, PdfRefusesAnOutputThatWouldReplaceAPictureOrAnotherFile)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("pdf-out"));
    const auto path = [&](const char *name) { return folder + QLatin1Char('/') + QString::fromUtf8(name); };
    const QByteArray jpeg = PictureBytes(core::ImageType::Jpeg);
    ASSERT_TRUE(testsupport::WriteFile(path("1.jpg"), jpeg));
    ASSERT_TRUE(testsupport::WriteFile(path("2.jpg"), jpeg));
    ASSERT_TRUE(testsupport::WriteFile(path("notes.pdf"), "my notes, not a PDF"));
    ASSERT_TRUE(QFile::link(path("1.jpg"), path("alias.pdf")));
    ASSERT_TRUE(testsupport::WriteFile(path("scan.pdf"), jpeg)); // a picture that happens to be named .pdf

    struct Row
    {
        const char *name;
        QStringList arguments;
        const char *says;
    };
    const Row rows[] = {
        {"the output name forgotten (pdf *.jpg)", {QStringLiteral("pdf"), path("1.jpg"), path("2.jpg")}, "does not end in .pdf"},
        {"a picture of itself", {QStringLiteral("pdf"), path("1.jpg"), path("1.jpg")}, "does not end in .pdf"},
        {"an output that is one of the pictures", {QStringLiteral("pdf"), path("scan.pdf"), path("scan.pdf")}, "is one of the pictures"},
        {"a link to one of the pictures", {QStringLiteral("pdf"), path("alias.pdf"), path("1.jpg")}, "is one of the pictures"},
        {"an existing file that is not a PDF", {QStringLiteral("pdf"), path("notes.pdf"), path("1.jpg")}, "is not a PDF document"},
        {"a folder", {QStringLiteral("pdf"), folder + QStringLiteral("/sub.pdf"), path("1.jpg")}, "is not a PDF document"},
    };
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub.pdf")));
    const QStringList before = Entries(folder);
    const QByteArray notes = testsupport::ReadFile(path("notes.pdf"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = RunCli(row.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(row.says))) << run.err.toStdString();
        EXPECT_EQ(Entries(folder), before);
        EXPECT_EQ(testsupport::ReadFile(path("1.jpg")), jpeg);
        EXPECT_EQ(testsupport::ReadFile(path("scan.pdf")), jpeg);
        EXPECT_EQ(testsupport::ReadFile(path("notes.pdf")), notes);
    }

    // A PDF of an earlier run is replaced as before.
    ASSERT_EQ(RunCli({QStringLiteral("pdf"), path("out.pdf"), path("1.jpg")}).exitCode, 0);
    const CliRun again = RunCli({QStringLiteral("pdf"), path("out.pdf"), path("1.jpg"), path("2.jpg")});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(testsupport::ReadFile(path("out.pdf")).startsWith("%PDF-"));
}

TEST(CliHostileInput, OcrNeverReplacesAFileAndNamesWhatItWrote)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("ocr-names"));
    const auto path = [&](const char *name) { return folder + QLatin1Char('/') + QString::fromUtf8(name); };
    ASSERT_TRUE(testsupport::WriteFile(path("scan.jpg"), PictureBytes(core::ImageType::Jpeg)));
    ASSERT_TRUE(testsupport::WriteFile(path("scan.png"), PictureBytes(core::ImageType::Png)));
    ASSERT_TRUE(testsupport::WriteFile(path("page.jpg"), PictureBytes(core::ImageType::Jpeg)));
    ASSERT_TRUE(testsupport::WriteFile(path("page.txt"), "corrected by hand"));

    const CliRun run = RunCli({QStringLiteral("ocr"), QStringLiteral("--lang"), QStringLiteral("eng"), path("scan.jpg"),
                               path("scan.png"), path("page.jpg")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, path("scan.txt") + QLatin1Char('\n') + path("scan-1.txt") + QLatin1Char('\n') + path("page-1.txt")
                           + QLatin1Char('\n'));
    EXPECT_EQ(testsupport::ReadFile(path("page.txt")), QByteArray("corrected by hand"));
    EXPECT_EQ(Entries(folder), (QStringList{QStringLiteral("page-1.txt"), QStringLiteral("page.jpg"), QStringLiteral("page.txt"),
                                            QStringLiteral("scan-1.txt"), QStringLiteral("scan.jpg"),
                                            QStringLiteral("scan.png"), QStringLiteral("scan.txt")}));
}

// Pictures that lie about their size are refused with the reason before any library
// decodes them, by every command, also where the address space is limited to 2 GB;
// none is killed, and nothing is written.
TEST(CliHostileInput, PicturesOverTheDecodeLimitsAreRefusedWithTheReason)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("bombs"));
    const auto path = [&](const char *name) { return folder + QLatin1Char('/') + QString::fromUtf8(name); };
    ASSERT_TRUE(testsupport::WriteFile(path("bomb.jpg"), LyingJpeg(20000, 20000)));
    ASSERT_TRUE(testsupport::WriteFile(path("huge.jpg"), LyingJpeg(65500, 65500)));
    ASSERT_TRUE(testsupport::WriteFile(path("bomb.png"), LyingPng(20000, 20000)));
    ASSERT_TRUE(testsupport::WriteFile(path("good.jpg"), PictureBytes(core::ImageType::Jpeg)));
    ASSERT_LT(QFileInfo(path("bomb.jpg")).size(), 2000);
    const QStringList before = Entries(folder);

    for (const char *bomb : {"bomb.jpg", "huge.jpg", "bomb.png"}) {
        const QString picture = path(bomb);
        const QList<QStringList> commands = {
            {QStringLiteral("ocr"), QStringLiteral("--lang"), QStringLiteral("eng"), picture},
            {QStringLiteral("barcode"), picture},
            {QStringLiteral("pdf"), path("out.pdf"), picture},
            {QStringLiteral("pages"), picture},
        };
        for (const QStringList &command : commands) {
            for (const bool limited : {false, true}) {
                SCOPED_TRACE(command.first().toStdString() + " " + bomb + (limited ? " under 2 GB" : ""));
                const CliRun run = limited ? RunCliLimited(command) : RunCli(command);
                EXPECT_EQ(run.exitCode, 1) << "ends with a status, not killed: " << run.err.toStdString();
                EXPECT_TRUE(run.err.startsWith(QStringLiteral("tervio-cli: skipped %1: too large to decode: ").arg(picture)))
                    << run.err.toStdString();
                EXPECT_TRUE(run.err.contains(QStringLiteral(" pixels, more than the "))) << run.err.toStdString();
                EXPECT_EQ(Entries(folder), before);
            }
        }
    }
    // A picture within the limits is still read under the same limit.
    const CliRun good = RunCliLimited({QStringLiteral("pdf"), path("out.pdf"), path("huge.jpg"), path("good.jpg")});
    EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
    EXPECT_TRUE(testsupport::ReadFile(path("out.pdf")).startsWith("%PDF-"));
}

TEST(CliHostileInput, ATiffOfManyPagesIsSkippedWithItsPageCount)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("tiff-pages"));
    const QString tiff = folder + QStringLiteral("/book.tif");
    const QString single = folder + QStringLiteral("/one.tif");
    ASSERT_TRUE(testsupport::WriteFile(tiff, ManyPageTiff(10000)));
    ASSERT_TRUE(testsupport::WriteFile(single, ManyPageTiff(1)));
    const QString pdf = folder + QStringLiteral("/out.pdf");

    const CliRun alone = RunCli({QStringLiteral("pdf"), pdf, tiff});
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_TRUE(alone.err.contains(QStringLiteral("skipped %1: a TIFF of 10000 pages").arg(tiff))) << alone.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));

    const CliRun mixed = RunCli({QStringLiteral("pdf"), pdf, tiff, single});
    EXPECT_EQ(mixed.exitCode, 0) << mixed.err.toStdString();
    EXPECT_TRUE(mixed.err.contains(QStringLiteral("a TIFF of 10000 pages"))) << mixed.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

} // namespace
