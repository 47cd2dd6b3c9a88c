// The text recognition page driven as the pane drives it, over a scripted engine whose
// results the test finishes one by one.
#include "FakeOcr.h"
#include "RecognitionTestSupport.h"
#include "settings/OcrLanguageTable.h"
#include "widgets/CSavedNotice.h"
#include "widgets/CToolCellButton.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace recognitiontest;
using testsupport::MakeTempFolder;
using testsupport::ReadFile;
using testsupport::WaitFor;

namespace {

// Drives the page through its pane. A test calls ShowPicture, which puts the file in the engine's
// list, then ends recognition itself with fake.Finish, giving the entry's position in that list
// counted from 0. The page learns of it through a posted message, so a test has to let events run
// before it looks at the page.
class COCRViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.Load());
        ASSERT_TRUE(engine.BindPath(FakeOcr::Path()));
        folder = MakeTempFolder(QStringLiteral("pictures"));
        work = MakeTempFolder(QStringLiteral("OCRTEMP"));
        // The true asks for the recognition page, which would otherwise not be created. A handle
        // other than 0, checked below, shows that the page has opened its engine.
        p = std::make_unique<Pane>(engine, barcodes, true, work);
        ASSERT_NE(p->Ocr(), nullptr);
        ASSERT_NE(p->Ocr()->EngineHandle(), 0);
    }

    // Counts finished entries too: the list keeps them so that a known result can be shown again.
    // A number that stays the same therefore means nothing was queued.
    int Queued() const { return engine.GetOcrListLen(p->Ocr()->EngineHandle()); }
    QString Shown() const
    {
        // Runs waiting events first, so that a message already posted has had its effect on the
        // text read here.
        QApplication::processEvents();
        return p->Result()->toPlainText().trimmed();
    }
    // Lets posted messages arrive.
    static void Settle()
    {
        // Handling one event can post another, hence several rounds. This is for checks that
        // nothing changes, where WaitFor would have no condition to wait for.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // The order of these members matters: p is declared last and so destroyed first, while the
    // engine and libraries its pages were given still exist.
    FakeOcr fake;
    CameraEngine engine;
    BarcodeLibrary barcodes; // unbound: the barcode page finds nothing
    QString folder, work;
    std::unique_ptr<Pane> p;
};

} // namespace

// Follows one page through several selections. Entries are numbered in the order of first showing:
// a is 0, b is 1, A.png is 2 and notes.txt is 3.
TEST_F(COCRViewTest, OnlyTheSelectedPicturesResultIsShownAndAKnownResultComesBackAtOnce)
{
    const QString a = WritePicture(folder + QStringLiteral("/a.png"));
    const QString b = WritePicture(folder + QStringLiteral("/b.png"));

    p->pane->ShowPicture(a);
    EXPECT_EQ(Queued(), 1);
    p->pane->ShowPicture(b); // before a is done
    EXPECT_EQ(Queued(), 2);

    // While b is recognised the page says so, and a's late result does not replace it.
    const QString recognisingB = QStringLiteral("正在识别“b.png”中的文字……");
    EXPECT_EQ(Shown(), recognisingB);
    EXPECT_TRUE(p->Ocr()->IsRecognising());
    // This posts a's message while b is selected. The page must compare the picture named in the
    // message with the current one, or a's text would appear under b.
    ASSERT_TRUE(fake.Finish(0, QStringLiteral("text of a")));
    Settle();
    EXPECT_EQ(Shown(), recognisingB);
    // Other codes of the message mean nothing.
    ASSERT_TRUE(fake.Finish(1, QStringLiteral("text of b"), false));
    // The false passed to Finish stores the text without posting the message, so the test can send
    // the codes itself. Code 4 leaves the page waiting although the text is ready; code 5 makes it
    // fetch the text.
    fake.Post(4, b);
    Settle();
    EXPECT_EQ(Shown(), recognisingB);
    fake.Post(5, b);
    ASSERT_TRUE(WaitFor([&] { return Shown() == QStringLiteral("text of b"); }));

    // a again: its result at once, not queued again.
    p->pane->ShowPicture(a);
    // There is no WaitFor here on purpose: the stored text has to be there without a new message
    // from the engine.
    EXPECT_EQ(Shown(), QStringLiteral("text of a"));
    EXPECT_EQ(Queued(), 2);

    // A name in another letter case is another file, both in the list and in messages.
    const QString upper = folder + QStringLiteral("/A.png");
    p->pane->ShowPicture(upper);
    EXPECT_EQ(Queued(), 3);
    // The message for a is sent again while A.png is selected. A comparison that ignored letter
    // case would take it for A.png and end the waiting too early.
    fake.Post(5, a);
    Settle();
    EXPECT_EQ(Shown(), QStringLiteral("正在识别“A.png”中的文字……")); // no result of "A.png" yet
    ASSERT_TRUE(fake.Finish(2, QStringLiteral("text of A")));
    ASSERT_TRUE(WaitFor([&] { return Shown() == QStringLiteral("text of A"); }));

    // Any file is handed on, whatever its type.
    const QString notes = folder + QStringLiteral("/notes.txt");
    ASSERT_TRUE(testsupport::WriteFile(notes, "x"));
    p->pane->ShowPicture(notes);
    EXPECT_EQ(Queued(), 4);
    EXPECT_EQ(p->Ocr()->CurrentPicture(), notes);
}

// Showing a picture again reuses its entry when that is finished; here it is not, so a second
// entry is added for the same path.
TEST_F(COCRViewTest, APictureStillBeingRecognisedIsQueuedAgainAndItsFirstEntryShown)
{
    const QString a = WritePicture(folder + QStringLiteral("/a.png"));
    p->pane->ShowPicture(a);
    p->pane->ShowPicture(a);
    EXPECT_EQ(Queued(), 2);
    ASSERT_TRUE(fake.Finish(1, QStringLiteral("second")));
    // The message carries a path and no entry number, so finishing entry 1 ends the waiting
    // although entry 0, the one the page looks up, has no text yet.
    ASSERT_TRUE(WaitFor([&] { return !p->Ocr()->IsRecognising(); }));
    // The message names the picture; its first entry is the one shown, finished or not.
    ASSERT_TRUE(fake.Finish(0, QStringLiteral("first")));
    ASSERT_TRUE(WaitFor([&] { return Shown() == QStringLiteral("first"); }));
}

// Results have to be told apart by full path, because both files are called 0001.png.
TEST_F(COCRViewTest, PicturesOfTheSameNameInTwoFoldersKeepTheirOwnResults)
{
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/x")) && QDir().mkpath(folder + QStringLiteral("/y")));
    const QString x = WritePicture(folder + QStringLiteral("/x/0001.png"));
    const QString y = WritePicture(folder + QStringLiteral("/y/0001.png"));
    p->pane->ShowPicture(x);
    ASSERT_TRUE(fake.Finish(0, QStringLiteral("page in x")));
    ASSERT_TRUE(WaitFor([&] { return Shown() == QStringLiteral("page in x"); }));
    p->pane->ShowPicture(y);
    ASSERT_TRUE(fake.Finish(1, QStringLiteral("page in y")));
    ASSERT_TRUE(WaitFor([&] { return Shown() == QStringLiteral("page in y"); }));
    p->pane->ShowPicture(x);
    EXPECT_EQ(Shown(), QStringLiteral("page in x"));
    // The file in the work folder is named after the picture without its folder, so that name
    // could not tell x from y.
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("/0001.png.html")));
}

// Goes through the export with a chooser standing in for the save dialog: it receives the kind and
// returns the chosen path, or an empty string to cancel.
TEST_F(COCRViewTest, ExportWritesTheKindsFileUnderTheChosenNameWithItsExtension)
{
    const QString a = WritePicture(folder + QStringLiteral("/a.png"));
    p->pane->ShowPicture(a);
    ASSERT_TRUE(fake.Finish(0, QStringLiteral("识别 text")));
    const QString out = MakeTempFolder(QStringLiteral("export"));

    struct Row
    {
        int kind;
        const char *chosen;
        const char *written;
    };
    // The kind's extension is added unless the name already ends in it, in whatever letter case,
    // which is kept: report.TXT stays as it is. Another extension counts as part of the name, so
    // report.doc becomes report.doc.txt.
    const Row rows[] = {
        {0, "report", "report.txt"},     {0, "report.TXT", "report.TXT"}, {0, "report.doc", "report.doc.txt"},
        {1, "letter", "letter.rtf"},     {1, "letter.rtf", "letter.rtf"}, {2, "sheet", "sheet.xls"},
        {2, "sheet.XLS", "sheet.XLS"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.chosen);
        int asked = -1;
        p->Ocr()->SetSaveChooser([&](const OcrExportKind &kind) {
            asked = kind.commandId;
            return out + QLatin1Char('/') + QString::fromUtf8(row.chosen);
        });
        EXPECT_EQ(p->Ocr()->ExportResult(row.kind), OcrExportOutcome::Written);
        EXPECT_EQ(asked, row.kind);
        const QString written = out + QLatin1Char('/') + QString::fromUtf8(row.written);
        // The scripted engine writes the extension, a colon and the text, for example "txt:识别
        // text", so the contents prove both that the right format was asked for and that the right
        // result was used.
        const QByteArray expected = QByteArray(ToQString(kOcrExportKinds[size_t(row.kind)].extension).toLatin1()) +
                                    ":" + QStringLiteral("识别 text").toUtf8();
        EXPECT_EQ(ReadFile(written), expected);
        // The page says what it wrote.
        EXPECT_TRUE(p->Ocr()->Notice()->isVisibleTo(p->Ocr()));
        EXPECT_TRUE(p->Ocr()->Notice()->Text().contains(QString::fromUtf8(row.written)));
        EXPECT_EQ(p->Ocr()->Notice()->Path(), written);
        // Removed so that no row finds the file of an earlier one, and so that the folder can be
        // checked for being empty at the end.
        QFile::remove(written);
        EXPECT_EQ(TakeWarning(), QString());
    }
    // The save dialog starts beside the picture, under its name.
    EXPECT_EQ(p->Ocr()->SuggestedTarget(kOcrExportKinds[1]), folder + QStringLiteral("/a.rtf"));
    ASSERT_TRUE(testsupport::WriteFile(folder + QStringLiteral("/a.rtf"), "an earlier export"));
    EXPECT_EQ(p->Ocr()->SuggestedTarget(kOcrExportKinds[1]), folder + QStringLiteral("/a (2).rtf"))
        << "a name taken is not suggested";
    // An existing file is replaced without asking.
    ASSERT_TRUE(testsupport::WriteFile(out + QStringLiteral("/old.txt"), "old contents that are longer"));
    p->Ocr()->SetSaveChooser([&](const OcrExportKind &) { return out + QStringLiteral("/old.txt"); });
    EXPECT_EQ(p->Ocr()->ExportResult(0), OcrExportOutcome::Written);
    // The new contents take 15 bytes and the old ones 28, so comparing the whole file would reveal
    // a tail left over from the old one.
    EXPECT_EQ(ReadFile(out + QStringLiteral("/old.txt")), QStringLiteral("txt:识别 text").toUtf8());
    QFile::remove(out + QStringLiteral("/old.txt"));

    // The tool bar's buttons, top to bottom, export text, rich text and spreadsheet.
    auto *bar = platform::DlgItem(p->Ocr(), COCRView::kToolBarId);
    ASSERT_NE(bar, nullptr);
    const auto buttons = bar->findChildren<CToolCellButton *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(buttons.size(), 3);
    // Page 3 is the recognition page. It has to be laid out before the buttons have the positions
    // that the sorting and the clicks below rely on.
    p->pane->Layout(3);
    QApplication::processEvents();
    QList<int> clicked;
    p->Ocr()->SetSaveChooser([&](const OcrExportKind &kind) {
        clicked.push_back(kind.commandId);
        // An empty path cancels the export, so the clicks record which kind was asked for and
        // write nothing.
        return QString();
    });
    QList<CToolCellButton *> ordered = buttons;
    // findChildren does not promise the order on screen, so the buttons are sorted by their top
    // edge before the clicks are compared with kinds 0, 1 and 2.
    std::sort(ordered.begin(), ordered.end(), [](auto *l, auto *r) { return l->y() < r->y(); });
    for (CToolCellButton *button : ordered) {
        EXPECT_FALSE(button->accessibleName().isEmpty());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    EXPECT_EQ(clicked, (QList<int>{0, 1, 2}));
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Takes the export through its ways of not finishing, in the order the code meets them: no result,
// a cancelled choice, a failed write. Cancelling is the user's own decision and brings no warning;
// the others do.
TEST_F(COCRViewTest, AnExportThatCannotBeDoneLeavesNoFileAndSaysSo)
{
    const QString out = MakeTempFolder(QStringLiteral("export"));
    const QString a = WritePicture(folder + QStringLiteral("/a.png"));
    const auto filesIn = [](const QString &dir) {
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };

    // Nothing selected yet, and then a picture still being recognised.
    // Both are said before any file is asked for.
    int asked = 0;
    p->Ocr()->SetSaveChooser([&](const OcrExportKind &) {
        ++asked;
        return out + QStringLiteral("/r");
    });
    EXPECT_EQ(p->Ocr()->ExportResult(0), OcrExportOutcome::NoResult);
    EXPECT_EQ(TakeWarning(), QStringLiteral("所选图片还没有识别结果，未导出文件。"));
    p->pane->ShowPicture(a);
    EXPECT_EQ(p->Ocr()->ExportResult(1), OcrExportOutcome::NoResult);
    EXPECT_EQ(TakeWarning(), QStringLiteral("所选图片的文字还在识别中，请在识别完成后再导出。"));
    // One counter covers both refusals, so it shows that the result is checked before the chooser
    // is called.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(filesIn(out).isEmpty());

    // Cancelled: nothing written, nothing said.
    ASSERT_TRUE(fake.Finish(0, QStringLiteral("done")));
    p->Ocr()->SetSaveChooser([](const OcrExportKind &) { return QString(); });
    EXPECT_EQ(p->Ocr()->ExportResult(2), OcrExportOutcome::Cancelled);
    EXPECT_EQ(TakeWarning(), QString());
    EXPECT_TRUE(filesIn(out).isEmpty());

    // A folder that cannot be written: said so, and nothing left there or beside it.
    const QString locked = UnwritableFolder(out);
    // Listed after the locked folder is made, so that the folder itself is in both lists and a
    // difference could only come from the export.
    const QStringList before = filesIn(out);
    p->Ocr()->SetSaveChooser([&](const OcrExportKind &) { return locked + QStringLiteral("/r"); });
    EXPECT_EQ(p->Ocr()->ExportResult(0), OcrExportOutcome::WriteFailed);
    // The chooser returned "/r", yet the warning names "/r.txt": the extension is added before
    // writing is tried, and the user sees the path that failed.
    EXPECT_TRUE(TakeWarning().contains(locked + QStringLiteral("/r.txt")));
    EXPECT_TRUE(FilesIn(locked).isEmpty());
    EXPECT_EQ(filesIn(out), before);
}

// In English the page's export cells, the save dialog's title and filter and the warnings
// are English.
TEST_F(COCRViewTest, ExportSpeaksEnglishWithTheEnglishTranslation)
{
    testsupport::EnglishInterface english;
    ASSERT_TRUE(english.Installed());
    // SetUp built its pane before the translation was installed, so a new one is made to get its
    // captions in English. The old one goes first, so the two do not exist side by side.
    p.reset();
    p = std::make_unique<Pane>(engine, barcodes, true, work);
    ASSERT_NE(p->Ocr(), nullptr);
    p->pane->SelectTab(3);
    QApplication::processEvents();
    const QStringList chinese = testsupport::ChineseTexts(p->pane.get());
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('\n')).toStdString();

    const struct
    {
        const char *cell, *title, *filter;
    } rows[] = {
        {"Export as text", "Export text", "Text (*.txt)"},
        {"Export to Word", "Export a Word document", "Word document (*.rtf)"},
        {"Export to Excel", "Export an Excel workbook", "Excel workbook (*.xls)"},
    };
    const auto cells = p->Ocr()->findChildren<CToolCellButton *>();
    for (int id = 0; id < 3; ++id) {
        SCOPED_TRACE(id);
        const auto cell = std::find_if(cells.begin(), cells.end(), [&](CToolCellButton *button) {
            return button->accessibleName() == QString::fromUtf8(rows[id].cell);
        });
        EXPECT_NE(cell, cells.end()) << rows[id].cell;
        QString filter;
        // No picture has been shown to this pane, so the export should stop before it calls this.
        // A filter that stays empty proves it, and the filter's translation is therefore checked
        // straight from the kOcrExportKinds table.
        p->Ocr()->SetSaveChooser([&](const OcrExportKind &kind) {
            filter = OcrExportText(kind.filter);
            return MakeTempFolder(QStringLiteral("export")) + QStringLiteral("/r");
        });
        EXPECT_EQ(p->Ocr()->ExportResult(id), OcrExportOutcome::NoResult);
        EXPECT_EQ(filter, QString()) << "nothing to export: no file is asked for";
        EXPECT_EQ(OcrExportText(kOcrExportKinds[size_t(id)].filter), QString::fromUtf8(rows[id].filter));
        QString title;
        // The warning box is still open after ExportResult has returned, so its title can be read
        // from the visible top-level windows. This has to happen before TakeWarning takes the
        // message.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                title = box->windowTitle();
        EXPECT_EQ(title, QString::fromUtf8(rows[id].title));
        EXPECT_EQ(TakeWarning(),
                  QStringLiteral("The selected picture has no recognition result yet; no file was exported."));
    }
}

TEST_F(COCRViewTest, ANewLanguageReachesTheEngine)
{
    p->pane->ApplyOcrLanguage(QStringLiteral("English"));
    EXPECT_EQ(fake.Language(), QStringLiteral("English"));
    // The second change goes to an engine already running in another language, and takes its name
    // from the language table, where index 11 is Finnish.
    p->pane->ApplyOcrLanguage(OcrLanguageKey(11));
    EXPECT_EQ(fake.Language(), QStringLiteral("Finnish"));
}

// The page owns the engine it opened in SetUp: destroying the pane has to bring the count from 1
// back to 0, or each closed pane would leave an engine behind.
TEST_F(COCRViewTest, TheEngineGoesWithThePage)
{
    EXPECT_EQ(fake.EngineCount(), 1);
    p.reset();
    EXPECT_EQ(fake.EngineCount(), 0);
}

TEST(CQPicPropertyPages, TheRecognitionPageExistsOnlyWhenRecognitionIsAvailable)
{
    CameraEngine engine;
    BarcodeLibrary barcodes;
    const QString work = MakeTempFolder(QStringLiteral("OCRTEMP"));
    for (const bool available : {false, true}) {
        SCOPED_TRACE(available);
        Pane p(engine, barcodes, available, work);
        QStringList captions;
        for (int i = 0; i < p.pane->PageCount(); ++i)
            captions << p.pane->Page(i)->Caption();
        // This order also fixes the page numbers other tests use: bar codes are page 2, and
        // recognition, when present, comes last as page 3.
        QStringList expected{QStringLiteral("预览"), QStringLiteral("属性"), QStringLiteral("条码识别")};
        if (available)
            expected << QStringLiteral("文字识别");
        EXPECT_EQ(captions, expected);
        // Without an engine the page is there and empty, and selecting does nothing.
        if (available) {
            // The CameraEngine here was not bound to a library, so the page has no handle. It then
            // ignores a selection altogether, and its current picture stays empty.
            EXPECT_EQ(p.Ocr()->EngineHandle(), 0);
            p.pane->ShowPicture(WritePicture(work + QStringLiteral("/a.png")));
            EXPECT_EQ(p.Ocr()->CurrentPicture(), QString());
        }
    }
}

// The pane has to remember a file shown while it has no engines and hand it to the recognition
// page once AttachEngines has created that page. Otherwise the user would have to click the file
// again.
TEST_F(COCRViewTest, AFileShownBeforeTheEnginesCameIsReadOnceTheyAre)
{
    const QString a = WritePicture(folder + QStringLiteral("/early.png"));
    CQPicProperty pane;
    pane.resize(600, 400);
    pane.show();
    pane.ShowPicture(a); // clicked in the first second, before the engines are bound
    pane.AttachEngines(engine, barcodes, true, work);
    auto *ocr = platform::DlgItemAs<COCRView>(&pane, kOcrPageId);
    ASSERT_NE(ocr, nullptr);
    // An ASSERT, because the next line reads entry 0 and needs it to exist. Exactly one entry also
    // shows that attaching did not queue the file twice.
    ASSERT_EQ(engine.GetOcrListLen(ocr->EngineHandle()), 1);
    EXPECT_EQ(QString::fromUtf8(engine.GetOcrListAt(ocr->EngineHandle(), 0)->source), a);
}
