#pragma once

#include <QString>
#include <QStringList>

// What the pdf and ocr commands write, and what they refuse to write over. Plain rules on
// names and files, no windows; used on the command's own thread.

// Why the pdf command must not write its document at output, as a sentence for standard
// error; empty when it may. Refused: a name that does not end in ".pdf" (a forgotten
// output name makes the first picture the output), a name that is one of the pictures
// (under any spelling or link), and an existing file that is not a PDF document.
QString PdfOutputProblem(const QString &output, const QStringList &pictures);

// Why the pdf command leaves a picture out before the writer sees it: what WhyUnreadable
// says, or a TIFF of more than one page (the writer takes one page from a file). Empty
// when the writer may take it.
QString PdfPictureProblem(const QString &picture);

// Writes bytes to folder/stem.extension, or, when that name is taken, to the next free
// name stem-1.extension, stem-2.extension, ..., never replacing a file, whole or not at
// all (a temporary file renamed into place). The name written goes to written; false
// with a reason in error.
bool WriteBesideWithoutReplacing(const QString &folder, const QString &stem, const QString &extension,
                                 const std::string &bytes, QString &written, QString &error);
