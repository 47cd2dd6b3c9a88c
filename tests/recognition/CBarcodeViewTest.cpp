// The barcode page with the real barcode library: what it lists against what the
// command-line reader prints, and how it follows the selection.
#include "../barcode/BarcodePage.h"
#include "RecognitionTestSupport.h"
#include "core/ImageType.h"
#include "imagekit/Picture.h"

#include <QHeaderView>
#include <QProcess>
#include <QAction>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

using namespace recognitiontest;
using testsupport::MakeTempFolder;
using testsupport::WaitFor;

namespace {

using CodeRows = QList<QPair<QString, QString>>;

QString SavePage(const QImage &page, const QString &path)
{
    EXPECT_TRUE(imagekit::Picture(page.convertToFormat(QImage::Format_RGB888)).Save(path, core::ImageType::Png));
    return path;
}

// A page with three codes, one of them holding Chinese text.
QString ThreeCodes(const QString &path)
{
    QImage page = barcodepage::WhitePage(1000, 800);
    barcodepage::Place(page, barcodepage::RenderCode("QRCode", "文档相机 Tervio", 6), 250, 230, 2);
    barcodepage::Place(page, barcodepage::RenderCode("Code128", "TV-128", 3), 700, 200, -1);
    barcodepage::Place(page, barcodepage::RenderCode("EAN-13", "9787111213826", 3), 500, 620, 1);
    return SavePage(page, path);
}

QString OneCode(const QString &path, const std::string &text)
{
    QImage page = barcodepage::WhitePage(600, 500);
    barcodepage::Place(page, barcodepage::RenderCode("QRCode", text, 6), 300, 250, 0);
    return SavePage(page, path);
}

// Undoes the command-line reader's escapes (\\, \t, \n, \r, \xHH).
QString Unescape(const QString &field)
{
    QString text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != QLatin1Char('\\') || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const QChar next = field[++i];
        if (next == QLatin1Char('t'))
            text += QLatin1Char('\t');
        else if (next == QLatin1Char('n'))
            text += QLatin1Char('\n');
        else if (next == QLatin1Char('r'))
            text += QLatin1Char('\r');
        else if (next == QLatin1Char('x')) {
            text += QChar(field.mid(i + 1, 2).toUShort(nullptr, 16));
            i += 2;
        } else
            text += next;
    }
    return text;
}

// What tervio-cli barcode prints for the picture, as rows of type and content.
CodeRows CliRows(const QString &picture)
{
    QProcess process;
    process.start(testsupport::BinFolder() + QStringLiteral("/tervio-cli"), {QStringLiteral("barcode"), picture});
    EXPECT_TRUE(process.waitForFinished(120000));
    CodeRows rows;
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        EXPECT_EQ(fields.size(), 3) << line.toStdString();
        if (fields.size() == 3)
            rows.push_back({Unescape(fields[1]), Unescape(fields[2])});
    }
    return rows;
}

class CBarcodeViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(barcodes.BindPath(testsupport::BinFolder() + QStringLiteral("/libXBarcodeKit.so")));
        folder = MakeTempFolder(QStringLiteral("codes"));
        p = std::make_unique<Pane>(engine, barcodes, false, folder);
        ASSERT_NE(p->Codes(), nullptr);
    }
    // Lets any worker still running report (it must not change the list).
    void Linger()
    {
        WaitFor([] { return false; }, 1500);
    }

    CameraEngine engine;
    BarcodeLibrary barcodes;
    QString folder;
    std::unique_ptr<Pane> p;
};

} // namespace

TEST_F(CBarcodeViewTest, ListsWhatTheCommandLineReaderPrints)
{
    QTreeWidget *list = p->Codes();
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("条码类型"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("条码字符串"));
    EXPECT_EQ(list->columnWidth(0), 80);
    EXPECT_FALSE(list->accessibleName().isEmpty());

    const QString page = ThreeCodes(folder + QStringLiteral("/three codes.png"));
    const CodeRows expected = CliRows(page);
    ASSERT_EQ(expected.size(), 3);
    EXPECT_TRUE(expected.contains({QStringLiteral("QRCode"), QStringLiteral("文档相机 Tervio")}));

    p->pane->ShowPicture(page);
    ASSERT_TRUE(WaitFor([&] { return list->topLevelItemCount() > 0; }, 60000));
    EXPECT_EQ(recognitiontest::Rows(list), expected);
}

TEST_F(CBarcodeViewTest, SaysWhenItReadsAndWhenNoCodeIsFoundAndCopiesWholeContents)
{
    QTreeWidget *list = p->Codes();
    p->pane->resize(600, 300);
    p->pane->show();
    p->pane->SelectTab(2);
    QApplication::processEvents();

    // A picture without a code: the list says so instead of staying blank.
    QImage blank(200, 120, QImage::Format_RGB888);
    blank.fill(Qt::white);
    const QString nothing = SavePage(blank, folder + QStringLiteral("/blank.png"));
    p->pane->ShowPicture(nothing);
    EXPECT_EQ(p->Barcodes()->StatusText(), QStringLiteral("正在查找条码……"));
    ASSERT_TRUE(WaitFor([&] { return p->Barcodes()->StatusText() == QStringLiteral("未发现条码"); }, 60000));
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->accessibleDescription(), QStringLiteral("未发现条码"));

    // A long content takes the room the type column leaves, whole.
    const std::string address = "https://example.com/a/rather/long/address/that/goes/on?for=ever&and=ever";
    p->pane->ShowPicture(OneCode(folder + QStringLiteral("/long.png"), address));
    ASSERT_TRUE(WaitFor([&] { return list->topLevelItemCount() > 0; }, 60000));
    EXPECT_EQ(p->Barcodes()->StatusText(), QString());
    EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width());
    EXPECT_GT(list->columnWidth(1), list->columnWidth(0));
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    const int textWidth = list->fontMetrics().horizontalAdvance(QString::fromStdString(address));
    if (textWidth > list->columnWidth(1)) {
        EXPECT_GT(row.height(), list->fontMetrics().height() * 3 / 2) << "a content wider than its column wraps";
    }

    // The copy command (in the context menu and on Ctrl+C) puts the whole content on
    // the clipboard.
    list->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(p->Barcodes()->SelectedContents(), QString::fromStdString(address));
    QApplication::clipboard()->clear();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(address));
    ASSERT_EQ(list->actions().size(), 1);
    EXPECT_EQ(list->actions().first()->text(), QStringLiteral("复制条码字符串"));
    EXPECT_EQ(list->contextMenuPolicy(), Qt::CustomContextMenu);

    // A file that is no picture clears what was said.
    p->pane->ShowPicture(folder + QStringLiteral("/notes.txt"));
    EXPECT_EQ(p->Barcodes()->StatusText(), QString());
}

TEST_F(CBarcodeViewTest, OnlyTheCodesOfTheFileSelectedNowAreListed)
{
    QTreeWidget *list = p->Codes();
    const QString a = OneCode(folder + QStringLiteral("/a.png"), "picture A");
    const QString b = OneCode(folder + QStringLiteral("/b.png"), "picture B");
    const QString notes = folder + QStringLiteral("/notes.txt");
    ASSERT_TRUE(testsupport::WriteFile(notes, "not a picture"));

    // A quick change of selection: only the second picture's code.
    p->pane->ShowPicture(a);
    p->pane->ShowPicture(b);
    ASSERT_TRUE(WaitFor([&] { return list->topLevelItemCount() > 0; }, 60000));
    Linger();
    EXPECT_EQ(recognitiontest::Rows(list), (CodeRows{{QStringLiteral("QRCode"), QStringLiteral("picture B")}}));

    // A file that is not a picture empties the list at once...
    p->pane->ShowPicture(notes);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    // ...and also when it follows a picture still being read.
    p->pane->ShowPicture(a);
    p->pane->ShowPicture(notes);
    Linger();
    EXPECT_EQ(list->topLevelItemCount(), 0);

    // Moving on to another picture does not keep the codes of the one before meanwhile.
    p->pane->ShowPicture(a);
    ASSERT_TRUE(WaitFor([&] { return list->topLevelItemCount() > 0; }, 60000));
    p->pane->ShowPicture(folder + QStringLiteral("/blank.png")); // does not even exist
    EXPECT_EQ(list->topLevelItemCount(), 0);
    Linger();
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(CBarcodeViewTest, AFileShownBeforeTheEnginesCameIsReadOnceTheyAre)
{
    const QString page = OneCode(folder + QStringLiteral("/early.png"), "early bird");
    CQPicProperty pane;
    pane.resize(600, 400);
    pane.show();
    pane.ShowPicture(page); // clicked in the first second, before the engines are bound
    pane.AttachEngines(engine, barcodes, false, folder);
    auto *view = platform::DlgItemAs<CBarcodeView>(&pane, kBarcodePageId);
    ASSERT_NE(view, nullptr);
    QTreeWidget *list = platform::DlgItemAs<QTreeWidget>(view, CBarcodeView::kListId);
    ASSERT_TRUE(WaitFor([&] { return list->topLevelItemCount() > 0; }, 60000));
    EXPECT_EQ(recognitiontest::Rows(list), (CodeRows{{QStringLiteral("QRCode"), QStringLiteral("early bird")}}));
}

// A code holding NUL and control bytes is listed whole, those bytes as escapes, as the
// command-line reader prints them.
TEST_F(CBarcodeViewTest, ListsAWholeContentWithItsControlBytesEscaped)
{
    QTreeWidget *list = p->Codes();
    const std::string content("A\0B\x01" "C 条码", 12);
    const QString page = OneCode(folder + QStringLiteral("/control bytes.png"), content);
    const CodeRows cli = CliRows(page);
    ASSERT_EQ(cli.size(), 1);
    EXPECT_EQ(cli[0].second, QString::fromUtf8(content.data(), qsizetype(content.size())));

    p->pane->ShowPicture(page);
    ASSERT_TRUE(WaitFor([&] { return list->topLevelItemCount() > 0; }, 60000));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("A\\x00B\\x01C 条码"));
    EXPECT_EQ(list->topLevelItem(0)->toolTip(1), QStringLiteral("A\\x00B\\x01C 条码"));
}
