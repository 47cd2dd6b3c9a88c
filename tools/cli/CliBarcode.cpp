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
    "Exit status: 0, also when a picture holds no code or cannot be read;\n"
    "2 for a usage error.\n";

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
