#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <array>
#include <string_view>

// The rules of the text recognition view that need no window: the export kinds, where
// the engine writes the results of a picture, and copying a result to the user's file.

// The three export buttons, top to bottom; the command id is the row number.
struct OcrExportKind
{
    int commandId;
    // Texts are the source texts of the "OcrExport" translation context (OcrExportText).
    const char *caption;     // button caption and tip
    int picture;             // resource number of the button picture
    const char *dialogText;  // title of the save dialog
    const char *filter;      // the save dialog's one filter
    std::string_view extension;
};

inline constexpr std::array<OcrExportKind, 3> kOcrExportKinds{{
    {0, QT_TRANSLATE_NOOP("OcrExport", "导出文本文档"), 154, QT_TRANSLATE_NOOP("OcrExport", "导出txt文本"),
     QT_TRANSLATE_NOOP("OcrExport", "文本(*.txt)"), "txt"},
    {1, QT_TRANSLATE_NOOP("OcrExport", "导出WORD"), 153, QT_TRANSLATE_NOOP("OcrExport", "导出WORD档"),
     QT_TRANSLATE_NOOP("OcrExport", "WORD档(*.rtf)"), "rtf"},
    {2, QT_TRANSLATE_NOOP("OcrExport", "导出EXCEL"), 152, QT_TRANSLATE_NOOP("OcrExport", "导出EXCEL档"),
     QT_TRANSLATE_NOOP("OcrExport", "EXCEL档(*.xls)"), "xls"},
}};

// The kind of a command id; null for an id that is not one.
const OcrExportKind *OcrExportKindOf(int commandId);

// One of the table's texts in the interface's language.
inline QString OcrExportText(const char *text)
{
    return QCoreApplication::translate("OcrExport", text);
}
inline QString ToQString(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The base path the engine writes a picture's result files under (base + ".html",
// ".txt", ".rtf", ".xls"): the work folder and the picture's file name, extension
// included. A base that an entry of another picture already uses (the same file name
// in another folder) would have the engine overwrite that picture's results, so such a
// picture gets the first free base among name.2, name.3, ...
// basesOfOtherPictures: the result bases of the engine's entries whose picture differs.
QString OcrResultBasePath(const QString &workFolder, const QString &picturePath, const QStringList &basesOfOtherPictures);

enum class OcrExportOutcome {
    Written,      // the target holds the result
    Cancelled,    // the user chose no file
    NoResult,     // the picture has no result (yet): nothing written
    WriteFailed,  // the target could not be written: nothing written, an old file kept
};

// Copies a result file to the target, replacing a file already there. The target is
// written under a temporary name and renamed, so it is never left half-written and a
// failure leaves whatever was there before.
OcrExportOutcome CopyOcrResult(const QString &resultFile, const QString &target);
