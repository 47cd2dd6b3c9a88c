#pragma once

#include "WritePdf.h"

// WritePdf for the program, through libTervioPdf.so from the program's folder: the
// module is loaded by the first document written (from whichever thread writes it) and
// kept until the program ends. Without the module nothing is written, and the report
// says so: written false, every path skipped with the reason.
namespace pdfmodule {

inline constexpr const char *kModuleName = "TervioPdf";

PdfWriteReport WritePdf(const PdfDocInfo &info, const QStringList &paths, const QString &output,
                        EmptyDocument empty = EmptyDocument::Write, const PdfProgress &progress = {},
                        PdfPageSize pageSize = PdfPageSize::Original);

} // namespace pdfmodule
