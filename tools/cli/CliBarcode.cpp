#include "CliBarcode.h"

#include "CliArguments.h"
#include "barcode/BarcodeLibrary.h"
#include "barcode/DecodeFile.h"

#include <QTextStream>

#include <cstdio>

namespace {

const char kBarcodeUsage[] =
    "Usage: tervio-cli barcode [--] PICTURE...\n"
    "\n"
    "Reads every barcode in each picture and prints one line per code:\n"
    "  FILE<tab>TYPE<tab>CONTENT\n"
    "Types are ZXing-cpp's format names (QRCode, Code128, EAN-13, DataMatrix, ...).\n"
    "Backslashes, tabs, line breaks and other control characters in a file name or a\n"
    "content are printed as \\\\, \\t, \\n, \\r and \\xHH.\n"
    "\n"
    "A picture that cannot be read (missing, not a picture, damaged or cut short, too\n"
    "large to decode) is skipped with one line on standard error; the others are still\n"
    "read. A picture without codes prints nothing.\n"
    "\n"
    "Exit status: 0 when every picture was read (also when none holds a code), 1 when\n"
    "a picture could not be read or the barcode library is missing, 2 for a usage error.\n";

} // namespace

extern "C" int TervioCliBarcode(const QStringList &arguments)
{
    QMap<QString, QString> values;
    QStringList operands;
    if (const auto done = ReadArguments(arguments, {}, kBarcodeUsage, values, operands))
        return *done;
    if (operands.isEmpty()) {
        std::fputs(kBarcodeUsage, stderr);
        return 2;
    }
    BarcodeLibrary library;
    if (!library.Bind()) {
        std::fputs("tervio-cli: the barcode library libXBarcodeKit.so was not found; no codes can be read\n", stderr);
        return 1;
    }
    QTextStream out(stdout);
    bool allRead = true;
    for (const QString &path : operands) {
        if (const QString why = WhyUnreadable(path); !why.isEmpty()) {
            ReportSkipped(path, why);
            allRead = false;
            continue;
        }
        PictureReading reading = PictureReading::NotAsked;
        const BarcodeResultSet results = DecodeFile(path, library, {}, &reading);
        if (reading != PictureReading::Read) {
            ReportSkipped(path, reading == PictureReading::TooLarge ? QStringLiteral("too large to decode")
                                                                    : QStringLiteral("cannot be read as a picture"));
            allRead = false;
            continue;
        }
        const QString file = EscapeField(path);
        for (const BarcodeResult &result : results)
            out << file << '\t' << EscapeField(result.type) << '\t' << EscapeField(result.content) << '\n';
        out.flush();
    }
    return allRead ? 0 : 1;
}
