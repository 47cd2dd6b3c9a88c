/*
 * Runs the barcode command: pictures are decoded on background threads and their codes printed in
 * the order of the operands. The main loop takes results from the front of a short queue of
 * futures and refills it after each one, so a slow picture holds back the printing but not the
 * start of the next. One bound library serves all the readings. A picture that fails gives a
 * "skipped" line and exit status 1, while the others go on.
 */
#include "CliBarcode.h"

#include "CliArguments.h"
#include "barcode/BarcodeContent.h"
#include "barcode/BarcodeLibrary.h"
#include "barcode/DecodeFile.h"

#include <QTextStream>

#include <cstdio>
#include <deque>
#include <future>
#include <system_error>

namespace {

const char kBarcodeUsage[] =
    "Usage: tervio-cli barcode [--] PICTURE...\n"
    "\n"
    "Reads every barcode in each picture and prints one line per code:\n"
    "  FILE<tab>TYPE<tab>CONTENT\n"
    "\n"
    "Code types read, by the names printed:\n"
    "  two-dimensional: QRCode, MicroQRCode, DataMatrix, PDF417, Aztec, MaxiCode\n"
    "  linear: EAN-13, EAN-8, UPC-A, UPC-E, Code128, Code39, Code93, ITF, Codabar,\n"
    "          DataBar, DataBarExpanded\n"
    "\n"
    "The whole content is printed: text in UTF-8 as it is, GS1 codes with a group\n"
    "separator (\\x1d) after each field of variable length. Backslashes, tabs, line\n"
    "breaks and other control characters (NUL included) in a file name or a content\n"
    "are printed as \\\\, \\t, \\n, \\r and \\xHH, and so is each byte of a content that\n"
    "is not UTF-8 text (binary data).\n"
    "\n"
    "A picture that cannot be read (missing, not a picture, damaged or cut short, too\n"
    "large to decode) is skipped with one line on standard error; the others are still\n"
    "read. A picture without codes prints nothing.\n"
    "\n"
    "Exit status: 0 when every picture was read (also when none holds a code), 1 when\n"
    "a picture could not be read or the barcode library is missing, 2 for a usage error.\n";

} // namespace

// C linkage keeps the name unmangled, as RunBarcode looks it up by that string. The lookup cannot
// check types, so the signature must stay equal to TervioCliBarcodeFunction.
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
    // Declared before the queue of futures so that it is destroyed after them: the future of a
    // started thread waits in its destructor, and that thread still uses the library.
    BarcodeLibrary library;
    if (!library.Bind()) {
        std::fputs("tervio-cli: the barcode library libXBarcodeKit.so was not found; no codes can be read\n", stderr);
        return 1;
    }
    // The next picture is read while the one before it finishes: a picture's decoding
    // passes end one by one, and the cores they leave are taken up by the next picture.
    // What each picture gives is printed in the order of the operands.
    struct Reading
    {
        QString why;   // why the file cannot be read at all, or empty
        // Stays NotAsked when WhyUnreadable has already given a reason, as DecodeFile is then not
        // called.
        PictureReading reading = PictureReading::NotAsked;
        BarcodeResultSet results;
    };
    // The library is shared by reference, while std::async copies the path, so a reading does not
    // depend on the loop variable in startMore.
    const auto read = [&library](const QString &path) {
        Reading one;
        one.why = WhyUnreadable(path);
        if (one.why.isEmpty())
            one.results = DecodeFile(path, library, {}, &one.reading);
        return one;
    };
    // With pictures A, B and C, A and B start at once, and C starts when A's result has been
    // taken.
    constexpr qsizetype kAhead = 2;
    std::deque<std::future<Reading>> pending;
    qsizetype started = 0;
    const auto startMore = [&] {
        while (started < operands.size() && qsizetype(pending.size()) < kAhead) {
            const QString path = operands[started++];
            try {
                // If no thread can be started, async throws before push_back runs, so the queue
                // gets one entry per picture either way. A deferred reading runs inside get() on
                // the main thread.
                pending.push_back(std::async(std::launch::async, read, path));
            } catch (const std::system_error &) {
                // No thread to be had: read it when its turn comes.
                pending.push_back(std::async(std::launch::deferred, read, path));
            }
        }
    };
    QTextStream out(stdout);
    bool allRead = true;
    startMore();
    for (const QString &path : operands) {
        // Waits for the oldest reading. Futures are queued in operand order and one is popped per
        // turn, so the front belongs to path.
        const Reading one = pending.front().get();
        pending.pop_front();
        startMore();
        if (!one.why.isEmpty()) {
            ReportSkipped(path, one.why);
            allRead = false;
            continue;
        }
        if (one.reading != PictureReading::Read) {
            ReportSkipped(path, one.reading == PictureReading::TooLarge ? QStringLiteral("too large to decode")
                                                                        : QStringLiteral("cannot be read as a picture"));
            allRead = false;
            continue;
        }
        const QString file = EscapeField(path);
        for (const BarcodeResult &result : one.results)
            out << file << '\t' << EscapeField(result.type) << '\t' << EscapedContent(result.bytes, true) << '\n';
        // Flushed per picture so that a pipe gets the codes at once, in step with the lines on
        // standard error.
        out.flush();
    }
    return allRead ? 0 : 1;
}
