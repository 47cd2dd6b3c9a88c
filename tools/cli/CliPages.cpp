/*
 * Turns each named picture into flat JPEG pages with the help of an engine library loaded at run
 * time. The arguments, the output folder and the library are checked in that order, and a failure
 * there ends the run before a picture is opened. For each picture the engine returns a handle,
 * from which the pages are counted, encoded and written one by one before the handle is released.
 * A picture or page that fails is reported and clears allPages, which makes the exit status 1,
 * while the loop goes on with the next picture.
 */
#include "CliPages.h"

#include "CliArguments.h"
#include "core/AtomicFile.h"
#include "core/PictureCodec.h"
#include "platform/RuntimeLibrary.h"

#include "ZadidIrur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstdio>

namespace {

const char kPagesUsage[] = "Usage: tervio-cli pages [--book] [--output FOLDER] [--] PICTURE...\n"
                           "\n"
                           "Finds the page in each photograph of a desk and lays it flat: a page curved up\n"
                           "towards the spine of a book, turned or photographed at a slant comes out as a\n"
                           "flat, upright page at its own resolution; a page lying flat comes out as the\n"
                           "camera's automatic crop cuts it. With --book each photograph is of an open book:\n"
                           "it is split at the spine into the left and the right page, each laid flat.\n"
                           "\n"
                           "The pages are written as JPEG into FOLDER (default: beside the picture) as\n"
                           "NAME-1.jpg, NAME-2.jpg, ... (left page first), and each path written is printed\n"
                           "on its own line, in reading order. An existing file is never replaced: the next\n"
                           "free number is taken. Each file is written under a temporary name and renamed\n"
                           "when complete. A page running off the picture's edge or filling the frame is\n"
                           "laid flat by its lines of text: the part inside the picture is the page; a page\n"
                           "that cannot be laid flatter than it was photographed is cut out as it lies. A\n"
                           "picture in which no page is found (no sheet on the desk, a blank sheet, a scan\n"
                           "without a desk around it) is reported with the reason on standard error, and the\n"
                           "others go on.\n"
                           "\n"
                           "Exit status: 0 when every picture gave its pages, 1 otherwise, 2 for a usage\n"
                           "error.\n";

constexpr int kJpegQuality = 90;

// The engine's entry points, typed with decltype from the engine's own header so that a changed
// signature there changes the pointer here too. They may be called only after Bind has returned
// true, and the library object is kept beside them for as long as they are in use.
struct PagesLibrary
{
    platform::RuntimeLibrary library;
    decltype(&::FindPagesInPicture) find = nullptr;
    decltype(&::PagesCount) count = nullptr;
    decltype(&::PagesReason) reason = nullptr;
    decltype(&::PagesJpeg) jpeg = nullptr;
    decltype(&::ReleasePages) release = nullptr;

    bool Bind()
    {
        if (!library.Load(QStringLiteral("ZadidIrur"))) {
            std::fputs("tervio-cli: the camera engine libZadidIrur.so was not found beside tervio-cli\n", stderr);
            return false;
        }
        // The chain stops at the first name that cannot be bound, so after a failure some pointers
        // may still be null and the caller must give up.
        const bool all = library.Bind(find, "FindPagesInPicture") && library.Bind(count, "PagesCount")
            && library.Bind(reason, "PagesReason") && library.Bind(jpeg, "PagesJpeg")
            && library.Bind(release, "ReleasePages");
        if (!all)
            std::fputs("tervio-cli: the camera engine libZadidIrur.so is too old to lay pages flat\n", stderr);
        return all;
    }
};

} // namespace

int RunPages(const QStringList &arguments)
{
    QMap<QString, QString> values;
    QStringList operands;
    QStringList rest = arguments;
    bool book = false;
    // --book takes no value and is taken out here, before ReadArguments sees the list. Removing an
    // entry moves the next one into its place, hence i--, which makes the loop look at the same
    // index again. The scan ends at "--", so a picture called --book can still be named after it.
    for (int i = 0; i < rest.size() && rest[i] != QLatin1String("--"); ++i) {
        if (rest[i] == QLatin1String("--book")) {
            book = true;
            rest.removeAt(i--);
        }
    }
    if (const auto done = ReadArguments(rest, {QStringLiteral("--output")}, kPagesUsage, values, operands))
        return *done;
    if (operands.isEmpty()) {
        std::fputs(kPagesUsage, stderr);
        return 2;
    }
    const QString output = values.value(QStringLiteral("--output"));
    // The folder must exist already; it is not created. This is settled before the engine is
    // loaded and before any picture is worked on.
    if (!output.isEmpty() && !QFileInfo(output).isDir()) {
        std::fprintf(stderr, "tervio-cli: the output folder %s does not exist\n", qPrintable(EscapeField(output)));
        return 1;
    }
    PagesLibrary engine;
    if (!engine.Bind())
        return 1;

    bool allPages = true;
    for (const QString &picture : operands) {
        // A picture over the decode limits is refused with its size before the engine sees it.
        if (const std::string problem = core::PictureFileProblem(QFile::encodeName(picture).toStdString());
            !problem.empty()) {
            ReportSkipped(picture, QStringLiteral("too large to decode: ") + QString::fromStdString(problem));
            allPages = false;
            continue;
        }
        const TvPages pages = engine.find(QFile::encodeName(picture).constData(), book ? 1 : 0);
        if (!pages) {
            std::fprintf(stderr, "tervio-cli: skipped %s: out of memory\n", qPrintable(EscapeField(picture)));
            allPages = false;
            continue;
        }
        const int count = engine.count(pages);
        // With no pages the engine's reason is printed and the loop below does nothing, but
        // control still reaches the release at the end, because the handle exists even for an
        // empty result.
        if (count == 0) {
            std::fprintf(
                stderr, "tervio-cli: skipped %s: %s\n", qPrintable(EscapeField(picture)), engine.reason(pages));
            allPages = false;
        }
        const QFileInfo info(picture);
        const QDir folder(output.isEmpty() ? info.absolutePath() : output);
        // completeBaseName drops just the last suffix, so desk.scan.jpg gives desk.scan-1.jpg.
        const QString stem = info.completeBaseName();
        // Shown as given: beside the picture as the picture was named, or in FOLDER.
        const QString shownFolder = output.isEmpty() ? info.path() : output;
        // number carries on from page to page and is not tied to i. If desk-1.jpg exists, the
        // first page moves on to desk-2.jpg and the second starts at desk-3.jpg, so the numbers
        // keep the reading order even where some were taken.
        int number = 1;
        const auto nameFor = [&](int n) { return folder.filePath(stem + QStringLiteral("-%1.jpg").arg(n)); };
        for (int i = 0; i < count; ++i) {
            size_t size = 0;
            const uint8_t *bytes = engine.jpeg(pages, i, kJpegQuality, &size);
            core::AtomicFile file;
            std::string error;
            std::string written;
            // When the engine gives no bytes, the chain ends before anything can fill error, and
            // the message below falls back to "cannot encode it".
            const bool ok = bytes && file.Create(QFile::encodeName(nameFor(number)).toStdString(), error)
                && std::fwrite(bytes, 1, size, file.File()) == size
                && file.CommitWithoutReplacing(
                    error, [&] { return QFile::encodeName(nameFor(++number)).toStdString(); }, written);
            if (!ok) {
                std::fprintf(stderr, "tervio-cli: cannot write page %d of %s: %s\n", i + 1,
                    qPrintable(EscapeField(picture)), error.empty() ? "cannot encode it" : error.c_str());
                allPages = false;
                // The remaining pages of this picture are given up, but break leaves just the
                // inner loop, so the handle is still released.
                break;
            }
            // The name comes from the file actually written, as the number may have moved on
            // during the commit; it is then joined to the folder as the user spelled it.
            const QString name = QFileInfo(QFile::decodeName(written.c_str())).fileName();
            std::printf("%s\n", qPrintable(EscapeField(QDir(shownFolder).filePath(name))));
            // Flushed at once so that a script reading through a pipe gets each path as soon as
            // its file is complete.
            std::fflush(stdout);
            ++number;
        }
        engine.release(pages);
    }
    return allPages ? 0 : 1;
}
