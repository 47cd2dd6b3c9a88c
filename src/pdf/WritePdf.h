#pragma once

#include "PdfDocInfo.h"
#include "PdfPageSize.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    bool cancelled = false;   // the progress callback asked to stop; nothing was written
    int pages = 0;
    QList<Skipped> skipped;   // in list order
};

// Writes the pictures at paths, in list order, into one PDF document at output, one
// page per picture, each page sized by pageSize (PdfPageSize: by default as large as its
// picture in pixels, one pixel, one PDF unit), with the document information of info.
// A path ending in .pdf adds every page of that document, as it is.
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
//
// progress, when given, is called on the writing thread as the work goes on: first once
// per listed path as its page is made, then once per picture as the document is
// written, with the steps done and the steps in all; returning false cancels, and
// nothing is written.
enum class EmptyDocument { Write, Refuse };
using PdfProgress = std::function<bool(int done, int total)>;
PdfWriteReport WritePdf(const PdfDocInfo &info, const QStringList &paths, const QString &output,
                        EmptyDocument empty = EmptyDocument::Write, const PdfProgress &progress = {},
                        PdfPageSize pageSize = PdfPageSize::Original);

// Whether a path names a PDF document whose pages WritePdf copies (by its extension,
// in any letter case).
inline bool IsPdfPath(const QString &path)
{
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

// A word recognised in a picture: its box in the picture's pixels, top-left origin,
// right and bottom exclusive.
struct PdfTextWord
{
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string text; // UTF-8
};

// A searchable document: as WritePdf, and over each page the words that textOf gives
// for its picture (called with the index in paths, in page order, only for pictures
// that become pages) as hidden text that viewers find, select and copy where the
// picture shows them. textOf may block until the words are there; nothing means the
// recognition failed, and the document is then not written. textFont names a
// TrueType font to embed for that text (may be empty).
using PdfTextSource = std::function<std::optional<std::vector<PdfTextWord>>(int index)>;
PdfWriteReport WriteSearchablePdf(const PdfDocInfo &info, const QStringList &paths, const QString &output,
                                  EmptyDocument empty, const PdfTextSource &textOf, const std::string &textFont,
                                  PdfPageSize pageSize = PdfPageSize::Original);
