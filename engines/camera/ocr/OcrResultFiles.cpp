#include "OcrResultFiles.h"

#include "OcrResultFormats.h"

#include "core/AtomicFile.h"

namespace {
// Readable by everyone, as the result files always were.
constexpr int kResultFileMode = 0644;
} // namespace

bool WriteOcrResultFiles(const std::string &base, std::string_view text, std::string_view title)
{
    if (base.empty())
        return false;
    const std::string clean = CleanOcrText(text);
    bool ok = core::WriteFileAtomically(base + ".txt", clean, kResultFileMode);
    ok = core::WriteFileAtomically(base + ".rtf", OcrResultRtf(clean), kResultFileMode) && ok;
    ok = core::WriteFileAtomically(base + ".xls", OcrResultSpreadsheet(clean), kResultFileMode) && ok;
    // The page last: the program shows it as soon as it is told, and exports the
    // others, so they are in place by then.
    ok = core::WriteFileAtomically(base + ".html", OcrResultHtml(clean, title), kResultFileMode) && ok;
    return ok;
}
