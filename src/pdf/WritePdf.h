#pragma once

#include "PdfDocInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// What became of one WritePdf call, for callers that want to know (the command line);
// the PDF composer ignores it.
struct PdfWriteReport
{
    struct Skipped
    {
        QString path;
        QString reason;
    };

    bool written = false;     // the document is complete at the output path
    int pages = 0;
    QList<Skipped> skipped;   // in list order
};

// Writes the pictures at paths, in list order, into one PDF document at output, one
// page per picture, each page as large as its picture in pixels (one pixel, one PDF
// unit), with the document information of info.
//
// A path whose extension is not a picture type, a file whose picture header cannot be
// read, and a picture the PDF library cannot open are skipped; the others still
// become pages. The document is written to a temporary file beside output and renamed
// only when complete, so a failure leaves no partial PDF and leaves an existing file at
// output as it was. Diagnostics go to standard output; nothing is shown to the user.
// Runs on the calling thread.
//
// With EmptyDocument::Refuse a list of which no picture could be used writes nothing
// (an existing file at output stays as it was) and reports written false.
enum class EmptyDocument { Write, Refuse };
PdfWriteReport WritePdf(const PdfDocInfo &info, const QStringList &paths, const QString &output,
                        EmptyDocument empty = EmptyDocument::Write);
