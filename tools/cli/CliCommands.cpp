#include "CliCommands.h"

#include "barcode/BarcodeLibrary.h"
#include "barcode/DecodeFile.h"
#include "pdf/WritePdf.h"

#include <QTextStream>

#include <cstdio>

namespace {

const char kUsage[] =
    "Usage: tervio-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  pdf OUTPUT.pdf PICTURE...   write the pictures into one PDF document\n"
    "  barcode PICTURE...          read the barcodes in each picture\n"
    "\n"
    "Run 'tervio-cli COMMAND --help' for the details of a command.\n";

const char kPdfUsage[] =
    "Usage: tervio-cli pdf [--] OUTPUT.pdf PICTURE...\n"
    "\n"
    "Writes the pictures, in the order given, into one PDF document: one page per\n"
    "picture, each page as large as its picture in pixels (one pixel, one point).\n"
    "JPEG pictures are embedded as they are; PNG, BMP and TIFF are compressed without\n"
    "loss. A file that is not a picture, or that cannot be read, is skipped with one\n"
    "line on standard error; so is a JPEG whose data is damaged. The document is written\n"
    "to a temporary file and renamed to OUTPUT.pdf only when complete; when no picture\n"
    "could be used, nothing is written.\n"
    "\n"
    "Exit status: 0 when the document was written, 1 otherwise, 2 for a usage error.\n";

const char kBarcodeUsage[] =
    "Usage: tervio-cli barcode [--] PICTURE...\n"
    "\n"
    "Reads every barcode in each picture and prints one line per code:\n"
    "  FILE<tab>TYPE<tab>CONTENT\n"
    "Types are ZXing-cpp's format names (QRCode, Code128, EAN-13, DataMatrix, ...).\n"
    "Backslashes, tabs, line breaks and other control characters in a file name or a\n"
    "content are printed as \\\\, \\t, \\n, \\r and \\xHH.\n"
    "\n"
    "Exit status: 0, also when a picture holds no code or cannot be read;\n"
    "2 for a usage error.\n";

bool IsHelp(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

// Splits the operands from --help and a leading "--"; false for an unknown option.
bool Operands(const QStringList &arguments, QStringList &operands, bool &help)
{
    help = false;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && IsHelp(argument)) {
            help = true;
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            std::fprintf(stderr, "tervio-cli: unknown option '%s'\n", qPrintable(argument));
            return false;
        } else {
            operands << argument;
        }
    }
    return true;
}

int RunPdf(const QStringList &arguments)
{
    QStringList operands;
    bool help = false;
    if (!Operands(arguments, operands, help))
        return 2;
    if (help) {
        std::fputs(kPdfUsage, stdout);
        return 0;
    }
    if (operands.isEmpty()) {
        std::fputs(kPdfUsage, stderr);
        return 2;
    }
    const QString output = operands.takeFirst();
    const PdfWriteReport report = WritePdf(PdfDocInfo::Program(), operands, output, EmptyDocument::Refuse);
    for (const PdfWriteReport::Skipped &skipped : report.skipped)
        std::fprintf(stderr, "tervio-cli: skipped %s: %s\n", qPrintable(EscapeField(skipped.path)),
                     qPrintable(skipped.reason));
    if (report.pages == 0) {
        std::fprintf(stderr, "tervio-cli: no picture could be used; %s was not written\n",
                     qPrintable(EscapeField(output)));
        return 1;
    }
    return report.written ? 0 : 1;
}

int RunBarcode(const QStringList &arguments)
{
    QStringList operands;
    bool help = false;
    if (!Operands(arguments, operands, help))
        return 2;
    if (help) {
        std::fputs(kBarcodeUsage, stdout);
        return 0;
    }
    if (operands.isEmpty()) {
        std::fputs(kBarcodeUsage, stderr);
        return 2;
    }
    BarcodeLibrary library;
    if (!library.Bind())
        std::fputs("tervio-cli: the barcode library libXBarcodeKit.so was not found; no codes can be read\n", stderr);
    QTextStream out(stdout);
    for (const QString &path : operands) {
        const QString file = EscapeField(path);
        for (const BarcodeResult &result : DecodeFile(path, library))
            out << file << '\t' << EscapeField(result.type) << '\t' << EscapeField(result.content) << '\n';
        out.flush();
    }
    return 0;
}

} // namespace

QString EscapeField(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': escaped += QLatin1String("\\\\"); break;
        case '\t': escaped += QLatin1String("\\t"); break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Separator_Line
                || c.category() == QChar::Separator_Paragraph)
                escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    return escaped;
}

int RunCli(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (IsHelp(command)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == QLatin1String("pdf"))
        return RunPdf(rest);
    if (command == QLatin1String("barcode"))
        return RunBarcode(rest);
    std::fprintf(stderr, "tervio-cli: unknown command '%s'\n\n%s", qPrintable(command), kUsage);
    return 2;
}
