#include "OcrResultFiles.h"

#include "AtomicFile.h"
#include "OcrResultFormats.h"

bool WriteOcrResultFiles(const std::string &base, std::string_view text, std::string_view title)
{
    if (base.empty())
        return false;
    const std::string clean = CleanOcrText(text);
    bool ok = WriteFileAtomically(base + ".txt", clean);
    ok = WriteFileAtomically(base + ".rtf", OcrResultRtf(clean)) && ok;
    ok = WriteFileAtomically(base + ".xls", OcrResultSpreadsheet(clean)) && ok;
    // The page last: the program shows it as soon as it is told, and exports the
    // others, so they are in place by then.
    ok = WriteFileAtomically(base + ".html", OcrResultHtml(clean, title)) && ok;
    return ok;
}
