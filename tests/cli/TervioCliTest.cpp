// tervio-cli as a script would run it.

#include "../barcode/BarcodePage.h"
#include "CliRun.h"
#include "common/TestSupport.h"
#include "imagekit/Picture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>
#include <vector>

namespace {

// Each row holds one command line, the exit status it must give and one text to look for, so a
// command line whose help needs two checks, such as "--help", appears twice. Help and version end
// with 0 because they were asked for. No command, an unknown command, an unknown option and a
// command without its files are usage errors and end with 2.
TEST(TervioCli, HelpAndUsage)
{
    struct Row
    {
        QStringList arguments;
        int exitCode;
        const char *mention;   // a text the output must hold
    };
    const std::vector<Row> rows = {
        {{QStringLiteral("--help")}, 0, "pdf OUTPUT.pdf PICTURE..."},
        {{QStringLiteral("pdf"), QStringLiteral("--help")}, 0, "Exit status: 0 when the document was written"},
        {{QStringLiteral("barcode"), QStringLiteral("--help")}, 0, "FILE<tab>TYPE<tab>CONTENT"},
        {{}, 2, "Usage: tervio-cli COMMAND"},
        {{QStringLiteral("scan")}, 2, "unknown command 'scan'"},
        {{QStringLiteral("pdf")}, 2, "Usage: tervio-cli pdf"},
        {{QStringLiteral("barcode"), QStringLiteral("--fast"), QStringLiteral("a.png")}, 2, "unknown option '--fast'"},
        {{QStringLiteral("--help")}, 0, "--version"},
        {{QStringLiteral("--version")}, 0, "tervio-cli " TERVIO_VERSION "\n"},
        {{QStringLiteral("-V")}, 0, "tervio-cli " TERVIO_VERSION "\n"},
        {{QStringLiteral("barcode"), QStringLiteral("--help")}, 0, "1 when\na picture could not be read"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.arguments.join(QLatin1Char(' ')).toStdString());
        const CliRun run = RunCli(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode);
        // Both streams are joined before the search, so a row fixes what is said but not whether
        // it goes to standard output or standard error.
        EXPECT_TRUE((run.out + run.err).contains(QString::fromUtf8(row.mention))) << (run.out + run.err).toStdString();
    }
}

// Three runs fix what decides the status: one usable picture is enough for 0 even when other files
// are skipped, while an output that cannot be written or a run without any usable picture gives 1.
TEST(TervioCli, PdfReportsSkippedFilesAndItsOutcome)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("cli"));
    const QString picture = folder + QStringLiteral("/p.jpg");
    ASSERT_TRUE(imagekit::Picture(32, 16, 24).Save(picture, core::ImageType::Jpeg));
    const QString notes = folder + QStringLiteral("/notes.txt");
    ASSERT_TRUE(testsupport::WriteFile(notes, QByteArrayLiteral("text")));

    // The output comes first and the pictures follow it.
    const QString pdf = folder + QStringLiteral("/out.pdf");
    // After "--" a name that starts with "-" is a file like any other.
    const CliRun run = RunCli({QStringLiteral("pdf"), QStringLiteral("--"), pdf, picture, notes, QStringLiteral("-odd.png")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(QFileInfo::exists(pdf));
    // Four names are passed and two lines are expected: one for the text file and one for
    // "-odd.png", which was never created. The good picture and the written document add no line.
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("notes.txt")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("-odd.png")));

    // The picture is good here, so the failure can only come from the output's folder, which does
    // not exist. The command must not create that folder on its own.
    const CliRun failed = RunCli({QStringLiteral("pdf"), folder + QStringLiteral("/none/out.pdf"), picture});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/none")));

    // Nothing usable: no document, a failure status and a line that says so.
    const QString nothing = folder + QStringLiteral("/nothing.pdf");
    // The status is 1 and not 2, because the command line itself is well formed.
    const CliRun empty = RunCli({QStringLiteral("pdf"), nothing, notes});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(nothing));
    EXPECT_TRUE(empty.err.contains(QStringLiteral("no picture could be used"))) << empty.err.toStdString();
}

// The picture is wider than it is high, so the paper sizes are expected lying on their side: A4 as
// 841.89 x 595.276 and not the other way round. With "original" the page takes one point per
// pixel, so 400 x 300 pixels give 400 x 300 points. "LETTER" shows that the case of the size does
// not matter.
TEST(TervioCli, PdfPageSizeMakesPaperPagesAndRefusesUnknownSizes)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("cli-size"));
    const QString picture = folder + QStringLiteral("/wide.jpg");
    ASSERT_TRUE(imagekit::Picture(400, 300, 24).Save(picture, core::ImageType::Jpeg));
    const struct Row
    {
        const char *size;
        int exitCode;
        const char *page; // as pdfinfo prints it; null when nothing is written
    } rows[] = {
        {"a4", 0, "841.89 x 595.276 pts (A4)"},
        {"LETTER", 0, "792 x 612 pts (letter)"},
        {"original", 0, "400 x 300 pts"},
        {"a5", 2, nullptr},
        {"", 2, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.size);
        // The size is part of the file name, so a refused row that looks for its document cannot
        // find one left by an earlier row.
        const QString pdf = folder + QStringLiteral("/out-%1.pdf").arg(QString::fromLatin1(row.size));
        const CliRun run = RunCli({QStringLiteral("pdf"), QStringLiteral("--page-size"), QString::fromLatin1(row.size), pdf,
                                   picture});
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err.toStdString();
        // A refused size must leave no document behind, and pdfinfo would have nothing to open, so
        // the row ends here.
        if (!row.page) {
            EXPECT_FALSE(QFileInfo::exists(pdf));
            continue;
        }
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        // This is also false when pdfinfo could not be started, so the test needs that program on
        // the PATH and stops here without it.
        ASSERT_TRUE(info.waitForFinished(30000));
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QString::fromLatin1(row.page)));
    }
}

// The pdf command starts without Qt Gui and its libraries; only the barcode command,
// which reads pictures through it, loads it (with its module).
TEST(TervioCli, OnlyTheBarcodeCommandLoadsQtGui)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("cli"));
    const QString picture = folder + QStringLiteral("/p.jpg");
    ASSERT_TRUE(imagekit::Picture(32, 16, 24).Save(picture, core::ImageType::Jpeg));
    struct Row
    {
        QStringList arguments;
        bool loadsGui;
    };
    const std::vector<Row> rows = {
        {{QStringLiteral("pdf"), folder + QStringLiteral("/out.pdf"), picture}, false},
        {{QStringLiteral("barcode"), picture}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.arguments.first().toStdString());
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set on a copy of this process's environment, so the program still gets the private HOME
        // and XDG folders that the test main sets up.
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files")); // the loader lists what it loads
        process.setProcessEnvironment(environment);
        process.start(testsupport::BinFolder() + QStringLiteral("/tervio-cli"), row.arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        // A program that stopped early would not have loaded Qt Gui either, so the success status
        // is needed before the missing library in the pdf row means anything.
        EXPECT_EQ(process.exitCode(), 0);
        // The loader writes its list to standard error, including libraries and plugins loaded
        // later at run time, so a late load is noticed too.
        EXPECT_EQ(process.readAllStandardError().contains("libQt6Gui.so"), row.loadsGui);
    }
}

TEST(TervioCli, BarcodePrintsOneLinePerCodeWithControlCharactersEscaped)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("cli"));
    QImage page = barcodepage::WhitePage(900, 700);
    // The text holds a line break, a tab and a backslash. Printed as they are, the first two would
    // break the format of one line per code with tabs between the fields. The backslash is doubled
    // so that an escaped break differs from a typed "\n".
    barcodepage::Place(page, barcodepage::RenderCode("QRCode", "第一行\n\tsecond\\line", 6), 250, 250, 2);
    barcodepage::Place(page, barcodepage::RenderCode("Code128", "TV-128", 3), 600, 550, -1);
    const QString picture = folder + QStringLiteral("/two codes.png");
    ASSERT_TRUE(imagekit::Picture(page.convertToFormat(QImage::Format_RGB888)).Save(picture, core::ImageType::Png));
    const QString empty = folder + QStringLiteral("/blank.png");
    ASSERT_TRUE(imagekit::Picture(barcodepage::WhitePage(50, 50).convertToFormat(QImage::Format_RGB888)).Save(empty, core::ImageType::Png));

    // The picture that cannot be read is named on standard error; the others are still read.
    const QString missing = folder + QStringLiteral("/missing.jpg");
    const CliRun run = RunCli({QStringLiteral("barcode"), picture, missing, empty});
    EXPECT_EQ(run.exitCode, 1);
    // The order in which the two codes are found is not part of the check, so the lines are
    // sorted. Both start with the same path, so "Code128" comes before "QRCode".
    QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    EXPECT_EQ(lines, (QStringList{picture + QStringLiteral("\tCode128\tTV-128"),
                                  picture + QStringLiteral("\tQRCode\t第一行\\n\\tsecond\\\\line")}));
    // The whole text is compared, so the blank page must not cause a message of its own.
    EXPECT_EQ(run.err, QStringLiteral("tervio-cli: skipped %1: no such file\n").arg(missing));

    // Pictures that are read, with or without codes: success.
    const CliRun read = RunCli({QStringLiteral("barcode"), empty, picture});
    EXPECT_EQ(read.exitCode, 0);
    // Both lines come from the page with two codes; the blank one adds none.
    EXPECT_EQ(read.out.count(QLatin1Char('\n')), 2);
    EXPECT_TRUE(read.err.isEmpty()) << read.err.toStdString();
    const CliRun blank = RunCli({QStringLiteral("barcode"), empty});
    EXPECT_EQ(blank.exitCode, 0);
    EXPECT_TRUE(blank.out.isEmpty() && blank.err.isEmpty()) << (blank.out + blank.err).toStdString();
}

// Hidden and system entries are listed as well, so a temporary file with a leading dot would show
// up. Sorting by name makes two listings of an unchanged folder equal.
QStringList FolderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Every command meets the same bad input the same way: one "skipped" line naming the
// file, a failure status, and nothing written beside the picture (no output, no
// temporary file).
TEST(TervioCli, EveryCommandSkipsWhatCannotBeReadAndSaysSo)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("cli-bad"));
    const auto path = [&](const char *name) { return folder + QLatin1Char('/') + QString::fromUtf8(name); };
    // The folder bears a picture's name, so the extension alone cannot give it away.
    ASSERT_TRUE(QDir().mkpath(path("folder.jpg")));
    ASSERT_TRUE(testsupport::WriteFile(path("empty.jpg"), QByteArray()));
    ASSERT_TRUE(testsupport::WriteFile(path("notes.jpg"), QByteArrayLiteral("a shopping list, not a picture\n")));
    // A JPEG whose copy was cut off halfway: it still decodes to its upper rows.
    imagekit::Picture whole(240, 180, 24);
    // Fills all 240 * 3 = 720 bytes of each row with changing values, of which the cast keeps the
    // low eight bits: x = 10, y = 2 gives 96 ^ 20 = 116. Such a picture has no large flat areas,
    // so its compressed rows take up enough of the file for half of it to end among them.
    for (int y = 0; y < whole.Height(); ++y)
        for (int x = 0; x < whole.Width() * 3; ++x)
            whole.ScanLine(y)[x] = uint8_t((x * 7 + y * 13) ^ (x * y));
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(whole.SaveMemory(jpeg, core::ImageType::Jpeg));
    ASSERT_TRUE(testsupport::WriteFile(path("cut.jpg"), QByteArray(reinterpret_cast<const char *>(jpeg.data()),
                                                                   qsizetype(jpeg.size() / 2))));
    ASSERT_TRUE(whole.Save(path("locked.jpg"), core::ImageType::Jpeg));
    // An empty set of permissions takes reading away from the owner too, while the file still
    // exists and is listed in its folder.
    ASSERT_TRUE(QFile::setPermissions(path("locked.jpg"), QFileDevice::Permissions()));

    struct Row
    {
        const char *name;
        const char *reason;
    };
    const std::vector<Row> rows = {
        {"missing.jpg", "no such file"},
        {"folder.jpg", "a folder, not a picture"},
        {"empty.jpg", "the file is empty"},
        {"notes.jpg", "cannot be read as a picture"},
        {"cut.jpg", "the JPEG data is damaged or cut short"},
        {"locked.jpg", "no permission to read it"},
    };
    // Taken once all the bad files exist and before the first command runs. The pdf command's
    // output would land in this same folder, so one comparison covers the document and any
    // temporary file.
    const QStringList before = FolderEntries(folder);
    for (const Row &row : rows) {
        if (QByteArray(row.name) == "locked.jpg" && geteuid() == 0)
            continue; // the administrator reads any file
        const QString picture = path(row.name);
        // Each command gets the bad file as its only picture. That is why pdf must fail here,
        // although it succeeds when another picture is usable.
        const QList<QStringList> commands = {
            {QStringLiteral("pdf"), path("out.pdf"), picture},
            {QStringLiteral("ocr"), QStringLiteral("--lang"), QStringLiteral("eng"), picture},
            {QStringLiteral("barcode"), picture},
        };
        for (const QStringList &command : commands) {
            SCOPED_TRACE(command.first().toStdString() + " " + row.name);
            const CliRun run = RunCli(command);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
            // The line must be the first thing printed and name the file by the full path it was
            // given; the reason is then looked for anywhere in the output.
            EXPECT_TRUE(run.err.startsWith(QStringLiteral("tervio-cli: skipped %1: ").arg(picture))) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(row.reason))) << run.err.toStdString();
            EXPECT_EQ(FolderEntries(folder), before);
        }
    }
}

} // namespace
