// The export of libTervioPdf.so.
#include "PdfModuleAbi.h"

// Turns the plain numbers back into enum values: an empty other than Refuse counts as Write, and
// an unknown pageSize becomes Original. Every pointer is dereferenced, so none may be null.
extern "C" __attribute__((visibility("default"))) void TervioPdfWrite(const PdfDocInfo *info, const QStringList *paths,
                                                                      const QString *output, int empty,
                                                                      const PdfProgress *progress, int pageSize,
                                                                      PdfWriteReport *report)
{
    *report = WritePdf(*info, *paths, *output, empty == int(EmptyDocument::Refuse) ? EmptyDocument::Refuse : EmptyDocument::Write,
                       *progress, PdfPageSizeOfNumber(pageSize));
}
