/*
 * Dispatches the command line: RunCli takes the first word as the command and hands the rest to a
 * function that returns the exit status. The pdf and ocr commands share one pattern: read options,
 * reject bad usage with 2, sort out unusable files, then run the parallel recognition where it is
 * wanted and report what was skipped. The barcode command is loaded from a module at run time.
 * Results go to standard output or to files and complaints to standard error, so the output can be
 * piped.
 */
#include "CliCommands.h"

#include "CliArguments.h"
#include "CliBarcode.h"
#include "CliOutputs.h"
#include "CliPages.h"
#include "CliRecognition.h"
#include "core/AtomicFile.h"
#include "pdf/WritePdf.h"
#include "platform/RuntimeLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstdio>
#include <optional>

namespace {

const char kUsage[] =
    "Usage: tervio-cli COMMAND [ARGUMENTS]\n"
    "       tervio-cli --version\n"
    "\n"
    "Commands:\n"
    "  pdf OUTPUT.pdf PICTURE...   write the pictures (and PDF files) into one PDF document\n"
    "  ocr PICTURE...              recognise the text in each picture\n"
    "  barcode PICTURE...          read the barcodes in each picture\n"
    "  pages [--book] PICTURE...   lay the photographed page (or book spread) in each picture flat\n"
    "\n"
    "Options:\n"
    "  -h, --help                  print this help\n"
    "  -V, --version               print the program's name and version\n"
    "\n"
    "Run 'tervio-cli COMMAND --help' for the details of a command.\n";

// ReadArguments prints this on standard output for --help; RunPdf prints it on standard error when
// there are no operands. The exit statuses it promises are those RunPdf returns.
const char kPdfUsage[] =
    "Usage: tervio-cli pdf [--page-size original|a4|letter|dpi] [--ocr LANGUAGES] [--]\n"
    "                      OUTPUT.pdf PICTURE...\n"
    "\n"
    "Writes the pictures, in the order given, into one PDF document: one page per\n"
    "picture. --page-size sets each page's size: original (the default) makes it as\n"
    "large as its picture in pixels (one pixel, one point); a4 and letter make that\n"
    "paper, landscape for a picture wider than high, with the picture as large as\n"
    "fits and centred; dpi divides the picture's pixels by the resolution its file\n"
    "states (96 DPI when it states none). A PDF file given among the pictures adds\n"
    "its pages, as they are.\n"
    "With --ocr the text of each page is recognised (LANGUAGES as Tesseract names\n"
    "them, e.g. chi_sim+eng; pages in parallel on the machine's cores) and laid over\n"
    "the picture as invisible text, so that PDF viewers find, select and copy it.\n"
    "JPEG pictures are embedded as they are; PNG, BMP and TIFF are compressed without\n"
    "loss. A file that is not a picture, or that cannot be read, is skipped with one\n"
    "line on standard error; so is a JPEG whose data is damaged, a picture too large to\n"
    "decode and a TIFF of several pages. The document is written to a temporary file and\n"
    "renamed to OUTPUT.pdf only when complete; when no picture could be used, nothing is\n"
    "written. OUTPUT.pdf must end in .pdf, must not be one of the pictures, and may only\n"
    "replace a PDF document.\n"
    "\n"
    "Exit status: 0 when the document was written, 1 otherwise, 2 for a usage error\n"
    "(an output name refused included: nothing is written then).\n";

// The default languages and format named here are set in RunOcr, so both places must change
// together.
const char kOcrUsage[] =
    "Usage: tervio-cli ocr [--lang LANGUAGES] [--format txt|html|rtf|xls]\n"
    "                      [--output FOLDER|-] [--] PICTURE...\n"
    "\n"
    "Recognises the text of each picture (LANGUAGES as Tesseract names them, default\n"
    "chi_sim+eng; pictures in parallel on the machine's cores) and writes it next to\n"
    "the picture, or into FOLDER, as NAME.txt (the default format), NAME.html, NAME.rtf\n"
    "or NAME.xls, the formats the program itself exports; each file is written under a\n"
    "temporary name and renamed when complete, and its path printed. An existing file is\n"
    "never replaced: NAME-1.txt, NAME-2.txt, ... is taken instead. With --format txt\n"
    "--output - the texts go to standard output instead, in the order given.\n"
    "A picture that cannot be read (missing, not a picture, damaged or cut short) is\n"
    "skipped with one line on standard error.\n"
    "\n"
    "Exit status: 0 when every picture's text was written, 1 otherwise (also when\n"
    "language data is missing: nothing is written then), 2 for a usage error.\n";

// Loads the recognition engine and checks the languages; false with a message.
bool PrepareRecognition(RecognitionLibrary &library, const QString &languages)
{
    if (!library.Bind())
        return false;
    bool malformed = false;
    const std::string missing = library.MissingLanguage(languages.toStdString(), malformed);
    // Tested before the missing name, so a malformed list is reported as such and not as a package
    // to install.
    if (malformed) {
        std::fprintf(stderr, "tervio-cli: '%s' is not a list of Tesseract language codes such as chi_sim+eng\n",
                     qPrintable(languages));
        return false;
    }
    if (!missing.empty()) {
        // Debian package names have no capitals or underscores: chi_sim becomes
        // tesseract-ocr-chi-sim.
        QString package = QString::fromStdString(missing).toLower();
        package.replace(QLatin1Char('_'), QLatin1Char('-'));
        std::fprintf(stderr,
                     "tervio-cli: the language data '%s' is not installed (Debian package tesseract-ocr-%s; "
                     "data folder %s)\n",
                     missing.c_str(), qPrintable(package),
                     library.DataFolder().empty() ? "not found" : library.DataFolder().c_str());
        return false;
    }
    return true;
}

// The pictures the writer is to take, in order; the others are reported as skipped
// before the writer (or a decoder) sees them.
QStringList UsablePdfPictures(const QStringList &pictures)
{
    QStringList usable;
    for (const QString &picture : pictures) {
        if (const QString why = PdfPictureProblem(picture); !why.isEmpty())
            ReportSkipped(picture, why);
        else
            usable << picture;
    }
    return usable;
}

int RunPdf(QStringList arguments)
{
    QMap<QString, QString> values;
    QStringList operands;
    if (const auto done = ReadArguments(arguments, {QStringLiteral("--ocr"), QStringLiteral("--page-size")}, kPdfUsage,
                                        values, operands))
        return *done;
    if (operands.isEmpty()) {
        std::fputs(kPdfUsage, stderr);
        return 2;
    }
    // Stands when --page-size is absent. An unknown name ends the run with 2 before any picture is
    // looked at.
    PdfPageSize pageSize = PdfPageSize::Original;
    if (values.contains(QStringLiteral("--page-size"))) {
        const std::optional<PdfPageSize> named = PdfPageSizeOfName(values.value(QStringLiteral("--page-size")));
        if (!named) {
            std::fprintf(stderr, "tervio-cli: '%s' is not a page size; use original, a4, letter or dpi\n",
                         qPrintable(values.value(QStringLiteral("--page-size"))));
            return 2;
        }
        pageSize = *named;
    }
    // The first operand is the document; after takeFirst the list holds just the pictures, so the
    // output can be checked against them.
    const QString output = operands.takeFirst();
    if (const QString problem = PdfOutputProblem(output, operands); !problem.isEmpty()) {
        std::fprintf(stderr, "tervio-cli: %s\n", qPrintable(problem));
        return 2;
    }
    // From here on operands is the filtered list. The recognition and the writer must both get
    // this same list, because the callback below matches pages by index. Filtering may leave it
    // empty; that case ends at the check for zero pages.
    operands = UsablePdfPictures(operands);
    PdfWriteReport report;
    // Asks whether the option was given, so an empty language list goes through the language check
    // and does not silently turn recognition off.
    if (values.contains(QStringLiteral("--ocr"))) {
        // Declared before the recognition built on it, so it is destroyed after it.
        RecognitionLibrary library;
        if (!PrepareRecognition(library, values.value(QStringLiteral("--ocr"))))
            return 1;
        // The empty last argument stands where RunOcr passes a format: this command uses each
        // page's words, not a finished text.
        ParallelRecognition recognition(library, values.value(QStringLiteral("--ocr")).toStdString(), operands, {});
        // The folder and the file name are joined without a separator, so DataFolder must end in a
        // slash. With no data folder, or no such file in it, the writer gets an empty font path.
        const std::string font = library.DataFolder().empty() ? std::string() : library.DataFolder() + "pdf.ttf";
        report = WriteSearchablePdf(
            PdfDocInfo::Program(), operands, output, EmptyDocument::Refuse,
            [&](int index) -> std::optional<std::vector<PdfTextWord>> {
                // No value means that the page was not recognised, which differs from an empty
                // list for a page without words.
                ParallelRecognition::Page page = recognition.Take(index);
                if (!page.recognised)
                    return std::nullopt;
                // Returning a member does not move it by itself; the explicit move spares a copy
                // of the word list.
                return std::move(page.words);
            },
            QFileInfo::exists(QString::fromStdString(font)) ? font : std::string(), pageSize);
    } else {
        report = WritePdf(PdfDocInfo::Program(), operands, output, EmptyDocument::Refuse, {}, pageSize);
    }
    for (const PdfWriteReport::Skipped &skipped : report.skipped) {
        // The file's own trouble, where it has one, says more than what the writer met.
        const QString why = IsPdfPath(skipped.path) ? QString() : WhyUnreadable(skipped.path);
        // For a PDF input why is empty, since WhyUnreadable judges files as pictures, so the
        // writer's reason is shown.
        ReportSkipped(skipped.path, why.isEmpty() ? skipped.reason : why);
    }
    if (report.pages == 0) {
        std::fprintf(stderr, "tervio-cli: no picture could be used; %s was not written\n",
                     qPrintable(EscapeField(output)));
        return 1;
    }
    // Skipped pictures alone do not make this command fail, unlike ocr, where a single one turns
    // the status to 1.
    return report.written ? 0 : 1;
}

// The barcode command, from its module; 1 with a message when the module is missing.
int RunBarcode(const QStringList &arguments)
{
    // Must stay in scope until run returns, as run points to code inside the module.
    platform::RuntimeLibrary module;
    TervioCliBarcodeFunction *run = nullptr;
    // Load has to succeed before Bind can look the function up; run is called only after both did.
    if (!module.Load(QStringLiteral("TervioCliBarcode")) || !module.Bind(run, "TervioCliBarcode")) {
        std::fputs("tervio-cli: the barcode command's module libTervioCliBarcode.so was not found beside the program\n",
                   stderr);
        return 1;
    }
    return run(arguments);
}

int RunOcr(QStringList arguments)
{
    QMap<QString, QString> values;
    QStringList operands;
    if (const auto done = ReadArguments(
            arguments, {QStringLiteral("--lang"), QStringLiteral("--format"), QStringLiteral("--output")}, kOcrUsage,
            values, operands))
        return *done;
    // The defaults apply only when an option is absent. An empty --format is kept and fails the
    // check below.
    const QString languages = values.value(QStringLiteral("--lang"), QStringLiteral("chi_sim+eng"));
    const QString format = values.value(QStringLiteral("--format"), QStringLiteral("txt"));
    // Absent and empty mean the same here: write beside each picture.
    const QString output = values.value(QStringLiteral("--output"));
    const bool toStandardOutput = output == QLatin1String("-");
    // Standard output takes plain text only; the other formats are whole documents that need a
    // file each.
    if (operands.isEmpty() || !QStringList{"txt", "html", "rtf", "xls"}.contains(format)
        || (toStandardOutput && format != QLatin1String("txt"))) {
        std::fputs(kOcrUsage, stderr);
        return 2;
    }
    // The folder is not created. Checking it now avoids recognising every picture only to find no
    // place for the results.
    if (!output.isEmpty() && !toStandardOutput && !QFileInfo(output).isDir()) {
        std::fprintf(stderr, "tervio-cli: the output folder %s does not exist\n", qPrintable(EscapeField(output)));
        return 1;
    }
    RecognitionLibrary library;
    if (!PrepareRecognition(library, languages))
        return 1;

    // Files that cannot be read at all, and JPEG pictures cut short (whose text would be
    // only what the rows they hold show), are left out before any recognition starts.
    QStringList unreadable;
    // Holds just the good pictures, while unreadable has one entry for each operand, empty for a
    // good one.
    QStringList readable;
    for (const QString &picture : operands) {
        unreadable << WhyUnreadable(picture);
        if (unreadable.last().isEmpty())
            readable << picture;
    }
    ParallelRecognition recognition(library, languages.toStdString(), readable, format.toStdString());
    bool allWritten = true;
    // Counts within readable, while i counts within operands. For A, a missing B and C, readable
    // is A and C: C has i = 2 but next = 1. It must advance only for readable pictures, or texts
    // would be attached to the wrong names.
    int next = 0;
    for (int i = 0; i < operands.size(); ++i) {
        const QString &picture = operands[i];
        if (!unreadable[i].isEmpty()) {
            ReportSkipped(picture, unreadable[i]);
            allWritten = false;
            continue;
        }
        // next moves on even when the page turns out unrecognised, which keeps the two lists in
        // step.
        const ParallelRecognition::Page page = recognition.Take(next++);
        // A file can pass the checks of WhyUnreadable and still fail to decode, for example one
        // that is no picture at all.
        if (!page.recognised) {
            ReportSkipped(picture, QStringLiteral("cannot be read as a picture"));
            allWritten = false;
            continue;
        }
        if (toStandardOutput) {
            // Written by length, so a percent sign or a NUL byte in the text passes through
            // unchanged.
            std::fwrite(page.result.data(), 1, page.result.size(), stdout);
            std::fflush(stdout);
            continue;
        }
        // An existing result (perhaps corrected by hand), or that of an earlier picture of
        // the same name, is never replaced: the next free name is taken.
        const QFileInfo info(picture);
        // For a picture named without a folder, path() is ".", the current folder.
        const QString folder = output.isEmpty() ? info.path() : output;
        QString written;
        QString error;
        // completeBaseName cuts only the last suffix: scan.v2.png gives scan.v2. Pictures scan.png
        // and scan.jpg ask for the same name, and the second gets a numbered one. The path really
        // used comes back in written.
        if (!WriteBesideWithoutReplacing(folder, info.completeBaseName(), format, page.result, written, error)) {
            std::fprintf(stderr, "tervio-cli: cannot write the text of %s: %s\n", qPrintable(EscapeField(picture)),
                         qPrintable(error));
            allWritten = false;
            continue;
        }
        // Shown as the picture was named: a bare name for a picture named without a folder.
        const bool bare = output.isEmpty() && !picture.contains(QLatin1Char('/'));
        std::printf("%s\n", qPrintable(EscapeField(bare ? QFileInfo(written).fileName() : written)));
        // Into a pipe stdio would hold the lines back; the flush lets a reader pick up each file
        // as soon as it is named.
        std::fflush(stdout);
    }
    return allWritten ? 0 : 1;
}

} // namespace

int RunCli(const QStringList &arguments)
{
    // Usage that was not asked for goes to standard error with status 2; --help below prints the
    // same text to standard output with 0.
    if (arguments.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString command = arguments.first();
    // Empty when the command stands alone; each command deals with missing operands itself.
    const QStringList rest = arguments.mid(1);
    // Only a leading --help is answered here. One after the command stays in rest and brings up
    // that command's own usage.
    if (IsHelp(command)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == QLatin1String("--version") || command == QLatin1String("-V")) {
        // TERVIO_VERSION must be a string literal, as it is joined to its neighbours at compile
        // time.
        std::fputs("tervio-cli " TERVIO_VERSION "\n", stdout);
        return 0;
    }
    if (command == QLatin1String("pdf"))
        return RunPdf(rest);
    if (command == QLatin1String("ocr"))
        return RunOcr(rest);
    if (command == QLatin1String("barcode"))
        return RunBarcode(rest);
    if (command == QLatin1String("pages"))
        return RunPages(rest);
    // The general usage follows the message, so a mistyped command is answered with the list of
    // valid ones.
    std::fprintf(stderr, "tervio-cli: unknown command '%s'\n\n%s", qPrintable(command), kUsage);
    return 2;
}
