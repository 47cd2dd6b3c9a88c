// The .rtf and .xls results opened by LibreOffice Writer and Calc (headless): a real
// recognition of Chinese and English, and a written result full of text that would
// break a careless writer (markup, control words, formulas, every script, enough
// strings to continue the shared string table across records).
#include "OcrResultFiles.h"
#include "OcrTestSupport.h"
#include "camera/CameraEngine.h"
#include "common/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace ocrtest;
using testsupport::MakeTempFolder;
using testsupport::ReadFile;

namespace {

// One CSV field per line as Calc writes it: quoted when it holds a comma or a quote.
QString CsvField(QString line)
{
    // The size check keeps a line of one lone quote from counting as both opening and closing
    // quote, which would empty it.
    if (line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"')) && line.size() >= 2) {
        line = line.mid(1, line.size() - 2);
        // Inside a quoted field a quote is written twice, so "say ""hi""" becomes say "hi".
        line.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return line;
}

} // namespace

TEST(OcrLibreOffice, WriterAndCalcShowTheResultLines)
{
    if (!HasProgram(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice (libreoffice-writer-nogui, libreoffice-calc-nogui) is not installed";
    const QString folder = MakeTempFolder(QStringLiteral("lo"));

    // A recognition by the engine.
    CameraEngine camera;
    ASSERT_TRUE(camera.BindPath(testsupport::BinFolder() + QStringLiteral("/libZadidIrur.so")));
    const QString picture = RenderTextPicture(
        folder + QStringLiteral("/scan.png"), {QStringLiteral("识别结果导出"), QStringLiteral("Export of the result")});
    // The base ends in .png as well, so the results are scan.png.txt, scan.png.rtf and so on, next
    // to the picture and without replacing it.
    const QString recognised = folder + QStringLiteral("/scan.png");
    RecordingWindow window;
    const TvOcrEngine engine = camera.CreateOcrEngine(window.Window());
    ASSERT_NE(engine, 0);
    camera.AddOCRList(engine, picture.toUtf8().constData(), recognised.toUtf8().constData());
    ASSERT_TRUE(testsupport::WaitFor([&] { return window.Count() == 1; }, 180000));
    camera.DestoryOcrEngine(engine);
    // The engine's own text file is the yardstick for its .rtf and .xls, so a misread character
    // does no harm as long as all three agree.
    const QStringList recognisedLines = Lines(QString::fromUtf8(ReadFile(recognised + QStringLiteral(".txt"))));
    ASSERT_FALSE(recognisedLines.isEmpty());
    const QString joined = recognisedLines.join(QString()).remove(QLatin1Char(' '));
    EXPECT_TRUE(joined.contains(QStringLiteral("识别结果导出"))) << joined.toStdString();

    // A written result.
    QStringList hostile {
        QStringLiteral("{\\rtf1 \\b bold} \\par }{"),
        QStringLiteral("<b>not bold</b> & \"quotes\", 'single'"),
        QStringLiteral("=1+1"),
        QStringLiteral("中文测试：繁體字、日本語のかな、한국어"),
        QStringLiteral("Ελληνικά Русский العربية"),
        QStringLiteral("emoji 😀 and 𠀀"),
        QString(),
        QStringLiteral("after an empty line"),
    };
    for (int i = 0; i < 300; ++i)
        hostile << QStringLiteral("第%1行：中文内容用于测试共享字符串表的续接").arg(i);
    // At two bytes a character this takes 10000 bytes, more than the 8224 that one BIFF8 record
    // can hold.
    hostile << QString(5000, QChar(0x957F)); // one string across records
    const QString written = folder + QStringLiteral("/written.png");
    // The closing newline ends the last line and must not add a row: 8 special lines, 300 numbered
    // ones and the long one make 309.
    ASSERT_TRUE(WriteOcrResultFiles(
        written.toStdString(), (hostile.join(QLatin1Char('\n')) + QLatin1Char('\n')).toStdString(), "written.png"));

    // LibreOffice swaps the last extension, so scan.png.rtf becomes scan.png.txt, the name of the
    // engine's own text file. A separate folder keeps the two apart.
    const QString out = MakeTempFolder(QStringLiteral("lo-out"));
    ASSERT_TRUE(LibreOfficeConvert({recognised + QStringLiteral(".rtf"), written + QStringLiteral(".rtf")},
        QStringLiteral("txt:Text (encoded):UTF8"), out));
    // 44 and 34 are the character codes of the comma and the double quote, the separator and quote
    // that CsvField undoes.
    ASSERT_TRUE(LibreOfficeConvert({recognised + QStringLiteral(".xls"), written + QStringLiteral(".xls")},
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), out));

    struct Row
    {
        const char *name;
        QString converted;
        bool csv;
        QStringList expected;
    };
    const Row rows[] = {
        {"recognised rtf", out + QStringLiteral("/scan.png.txt"), false, recognisedLines},
        {"written rtf", out + QStringLiteral("/written.png.txt"), false, hostile},
        {"recognised xls", out + QStringLiteral("/scan.png.csv"), true, recognisedLines},
        {"written xls", out + QStringLiteral("/written.png.csv"), true, hostile},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QString text = QString::fromUtf8(ReadFile(row.converted));
        // A byte order mark at the start of the converted file would otherwise make the first line
        // differ.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        QStringList lines = Lines(text);
        if (row.csv) {
            for (QString &line : lines)
                line = CsvField(line);
        }
        // Equal sizes keep the index below valid for both lists. The check also catches a lost
        // empty line or a long string split over two rows.
        ASSERT_EQ(lines.size(), row.expected.size()) << text.left(2000).toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].toStdString(), row.expected[i].toStdString()) << "line " << i;
    }
}
