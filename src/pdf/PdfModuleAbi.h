#pragma once

#include "WritePdf.h"

// The operation libTervioPdf.so exports, looked up by this name: WritePdf with its
// arguments by address (the page size as its number) and the report written to
// *report. Any thread.
extern "C" {
typedef void (*TervioPdfWriteFn)(const PdfDocInfo *info, const QStringList *paths, const QString *output, int empty,
                                 const PdfProgress *progress, int pageSize, PdfWriteReport *report);
}

#define TERVIO_PDF_WRITE "TervioPdfWrite"
