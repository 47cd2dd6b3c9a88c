/*
 * Forwards each call to a function looked up by name in a library loaded at run time, or lists the
 * paths as skipped when that lookup failed.
 */
#include "PdfModule.h"

#include "PdfModuleAbi.h"
#include "platform/RuntimeLibrary.h"

#include <dlfcn.h>

namespace pdfmodule {

PdfWriteReport WritePdf(const PdfDocInfo &info, const QStringList &paths, const QString &output, EmptyDocument empty,
                        const PdfProgress &progress, PdfPageSize pageSize)
{
    // Initialised once, even if several threads arrive together; a null result is kept too, so
    // later calls do not try again.
    static const TervioPdfWriteFn write = [] {
        void *handle = platform::LoadForGood(QString::fromLatin1(kModuleName));
        return handle ? reinterpret_cast<TervioPdfWriteFn>(::dlsym(handle, TERVIO_PDF_WRITE)) : nullptr;
    }();
    PdfWriteReport report;
    if (!write) {
        for (const QString &page : paths)
            report.skipped.push_back({page, QStringLiteral("the PDF writer (lib%1.so) is missing").arg(QString::fromLatin1(kModuleName))});
        return report;
    }
    write(&info, &paths, &output, int(empty), &progress, int(pageSize), &report);
    return report;
}

} // namespace pdfmodule
