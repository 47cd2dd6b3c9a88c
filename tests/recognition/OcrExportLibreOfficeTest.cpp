// A page of Chinese and English recognised by the camera engine, exported from the
// text recognition page as rich text and spreadsheet, and opened by LibreOffice.
#include "../engine_ocr/OcrTestSupport.h"
#include "RecognitionTestSupport.h"

#include <gtest/gtest.h>

using namespace recognitiontest;
using testsupport::MakeTempFolder;
using testsupport::ReadFile;
using testsupport::WaitFor;

namespace {

// The whole line is taken as one field, which fits a sheet with a single column. A quoted field
// loses its outer quotes and each doubled quote inside becomes one, so `"a ""b"""` turns into `a
// "b"`; an unquoted line comes back unchanged. The size check keeps a lone quote character from
// counting as both the opening and the closing one.
QString CsvField(QString line)
{
    if (line.size() >= 2 && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"'))) {
        line = line.mid(1, line.size() - 2);
        line.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return line;
}

// Both sides of the final comparison go through here, so indents, trailing spaces and blank lines
// that a converter adds or drops make no difference. Order and repeated lines are kept and do
// count.
QStringList NonEmpty(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            kept << line.trimmed();
    return kept;
}

} // namespace

TEST(OcrExportLibreOffice, RichTextAndSpreadsheetExportsOpenWithEveryLine)
{
    if (!ocrtest::HasProgram(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice is not installed";
    CameraEngine engine;
    ASSERT_TRUE(engine.BindPath(testsupport::BinFolder() + QStringLiteral("/libZadidIrur.so")));
    // Asked only after the library is bound: a library that does not bind fails the test, while
    // absent language data merely skips it.
    if (!engine.OCRisSupport())
        GTEST_SKIP() << "no recognition language data installed";
    BarcodeLibrary barcodes;
    const QString folder = MakeTempFolder(QStringLiteral("page"));
    const QString work = MakeTempFolder(QStringLiteral("OCRTEMP"));
    Pane p(engine, barcodes, true, work);
    ASSERT_NE(p.Ocr(), nullptr);
    ASSERT_NE(p.Ocr()->EngineHandle(), 0);

    const QStringList written{QStringLiteral("文字识别结果导出"), QStringLiteral("Export of the recognised text"),
                              QStringLiteral("中文和英文 mixed line 2026")};
    const QString picture =
        ocrtest::RenderTextPicture(folder + QStringLiteral("/page.png"), written, 1100, 320, 40);
    p.pane->ShowPicture(picture);
    ASSERT_TRUE(WaitFor([&] { return !p.Ocr()->IsRecognising(); }, 180000));

    // What the engine recognised, as its text file has it and as the page shows it.
    const QStringList recognised =
        NonEmpty(ocrtest::Lines(QString::fromUtf8(ReadFile(work + QStringLiteral("/page.png.txt")))));
    ASSERT_FALSE(recognised.isEmpty());
    // Joining the lines and removing spaces allows for a heading that was split or spaced out.
    // Only this line must be read exactly; the exports are later compared with what was
    // recognised, so a misread English letter does not fail them.
    EXPECT_TRUE(recognised.join(QString()).remove(QLatin1Char(' ')).contains(QStringLiteral("文字识别结果导出")))
        << recognised.join(QLatin1Char('|')).toStdString();
    for (const QString &line : recognised)
        EXPECT_TRUE(p.Result()->toPlainText().contains(line)) << line.toStdString();

    const QString exports = MakeTempFolder(QStringLiteral("exports"));
    // The chosen name has no extension, yet the files opened below end in .rtf and .xls: the
    // export adds the extension of its kind.
    p.Ocr()->SetSaveChooser([&](const OcrExportKind &) { return exports + QStringLiteral("/结果"); });
    ASSERT_EQ(p.Ocr()->ExportResult(1), OcrExportOutcome::Written);
    ASSERT_EQ(p.Ocr()->ExportResult(2), OcrExportOutcome::Written);

    const QString out = MakeTempFolder(QStringLiteral("converted"));
    ASSERT_TRUE(ocrtest::LibreOfficeConvert({exports + QStringLiteral("/结果.rtf")},
                                            QStringLiteral("txt:Text (encoded):UTF8"), out));
    ASSERT_TRUE(ocrtest::LibreOfficeConvert({exports + QStringLiteral("/结果.xls")},
                                            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), out));
    for (const char *converted : {"结果.txt", "结果.csv"}) {
        SCOPED_TRACE(converted);
        QString text = QString::fromUtf8(ReadFile(out + QLatin1Char('/') + QString::fromUtf8(converted)));
        // A byte order mark left in place would make the first line differ from the recognised one
        // and hide an opening quote from CsvField.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        QStringList lines = ocrtest::Lines(text);
        for (QString &line : lines)
            line = CsvField(line);
        EXPECT_EQ(NonEmpty(lines), recognised) << text.toStdString();
    }
}
