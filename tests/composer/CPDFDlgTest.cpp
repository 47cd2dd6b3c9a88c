/*
 * Drives the PDF composer dialog the way a user does, with clicks, keys and hand-made drop events
 * on real files in temporary folders, then reads back the list, the preview, the settings and the
 * files written. Composer shows a dialog whose file and output choosers simply return its
 * chosenFiles and chosenOutput, so a test sets these before it clicks the button that asks for
 * them. Documents are written while the event loop runs, so tests wait with WaitFor before they
 * look at a result. Pages are counted with the qpdf program and measured with pdfinfo, and both
 * must be installed.
 */
#include "common/TestSupport.h"
#include "composer/CPDFDlg.h"
#include "composer/CPdfPreview.h"
#include "imagekit/ImageTypes.h"
#include "imagekit/Picture.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "composer/CPDFListBox.h"
#include "settings/CIniFile.h"
#include "settings/SettingsKeys.h"
#include "widgets/CDSButton.h"
#include "widgets/CSavedNotice.h"
#include "widgets/CXWinBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The path decides the picture's format, so a name's extension matters here. The path is returned
// even when saving fails, which marks the test as failed but lets it run on.
QString MakePicture(const QString &path, int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_RGB888);
    // The thumbnail test looks for this blue of 200, so a new colour here needs a new number
    // there.
    image.fill(QColor(30, 120, 200));
    EXPECT_TRUE(imagekit::Picture(image).Save(path, imagekit::ImageTypeOfPath(path)));
    return path;
}

// The choosers hold this object's address, so a Composer has to stay where it was built and must
// not be copied or moved.
struct Composer
{
    // Where a test puts its own files. The dialog does not read it by itself: it is given
    // initialFolder, which is empty unless the test passes one.
    QString folder = testsupport::MakeTempFolder(QStringLiteral("pdfdlg"));
    CPDFDlg dialog;
    // Read at the moment of the click and not cleared afterwards: a second click on the add button
    // offers the same files again unless the test sets new ones.
    QStringList chosenFiles;
    // An empty string stands for a choice the user cancelled.
    QString chosenOutput;

    // With the choosers replaced, no click opens a file dialog that would wait for a user. Without
    // settings the dialog gets a null pointer.
    explicit Composer(const QString &initialFolder = {}, settings::CIniFile *settings = nullptr)
        : dialog(nullptr, settings)
    {
        dialog.SetInitialFolder(initialFolder);
        dialog.SetFileChooser([this] { return chosenFiles; });
        dialog.SetOutputChooser([this] { return chosenOutput; });
        dialog.show();
    }
    QListWidget *List() const { return platform::DlgItemAs<QListWidget>(&dialog, CPDFDlg::kListId); }
    CPdfPreview *Preview() const { return platform::DlgItemAs<CPdfPreview>(&dialog, CPDFDlg::kPreviewId); }
    void Click(int id) { QTest::mouseClick(platform::DlgItemAs<QPushButton>(&dialog, id), Qt::LeftButton); }
    // Leaves the row as both the current entry and the only selected one. Tests that need several
    // call this first and then AlsoSelect, which adds to the selection without moving the current
    // row.
    void Select(int row)
    {
        List()->clearSelection();
        List()->setCurrentRow(row);
    }
    void AlsoSelect(int row) { List()->item(row)->setSelected(true); }
    QComboBox *PageSize() const { return platform::DlgItemAs<QComboBox>(&dialog, CPDFDlg::kPageSizeId); }
    // Goes through the rows from the top, so the result is ascending whatever order the entries
    // were selected in, and can be compared with a plain list.
    QList<int> SelectedRows() const
    {
        QList<int> rows;
        for (int i = 0; i < List()->count(); ++i)
            if (List()->item(i)->isSelected())
                rows << i;
        return rows;
    }
    // Makes the pictures in the Composer's own folder and adds them through the button, in the
    // order given. It replaces chosenFiles, so files left from an earlier add are not offered
    // again.
    void AddNamed(const QStringList &names)
    {
        chosenFiles.clear();
        for (const QString &name : names)
            chosenFiles << MakePicture(folder + QLatin1Char('/') + name);
        Click(CPDFDlg::kAddFilesId);
    }
    // File names alone in list order. Files of the same name from two folders cannot be told apart
    // here.
    QStringList Names() const
    {
        QStringList names;
        for (const QString &entry : dialog.Entries())
            names << QFileInfo(entry).fileName();
        return names;
    }
};

// Pictures in subfolders count and the extension's letter case does not, while the text file is
// left out. No entry is picked at the start, so the preview has nothing to show.
TEST(CPDFDlg, OpensWithThePicturesOfItsFolderAndEveryControlNamed)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("pictures"));
    QDir(folder).mkpath(QStringLiteral("old"));
    MakePicture(folder + QStringLiteral("/b.jpg"));
    MakePicture(folder + QStringLiteral("/a.PNG"));
    MakePicture(folder + QStringLiteral("/old/c.bmp"));
    ASSERT_TRUE(testsupport::WriteFile(folder + QStringLiteral("/notes.txt"), "text"));
    Composer c(folder);
    QStringList names = c.Names();
    // Sorted because this test asks only which files are found; their order has a test of its own.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.PNG"), QStringLiteral("b.jpg"), QStringLiteral("c.bmp")}));
    EXPECT_EQ(c.List()->currentRow(), -1);
    EXPECT_FALSE(c.Preview()->HasPicture());
    EXPECT_EQ(c.dialog.windowTitle(), QStringLiteral("PDF 文档生成器"));
    // Joined into one string so that a failure prints the controls at fault, not just their
    // number.
    EXPECT_EQ(testsupport::UnusableControls(&c.dialog).join(QLatin1Char('\n')).toStdString(), "");
    for (const int id : {CPDFDlg::kGenerateId, CPDFDlg::kCloseId, CPDFDlg::kAddFilesId, CPDFDlg::kRemoveId,
                         CPDFDlg::kSortId, CPDFDlg::kMoveUpId, CPDFDlg::kMoveDownId, CPDFDlg::kListId,
                         CPDFDlg::kPreviewId, CPDFDlg::kPageSizeId}) {
        SCOPED_TRACE(id);
        // Stops the test here, as the next lines use the pointer.
        ASSERT_NE(platform::DlgItem(&c.dialog, id), nullptr);
        EXPECT_TRUE(platform::DlgItem(&c.dialog, id)->isVisible());
        EXPECT_FALSE(platform::DlgItem(&c.dialog, id)->accessibleName().isEmpty());
    }
}

TEST(CPDFDlg, SpeaksEnglishWithTheEnglishTranslation)
{
    // Built before the Composer, so that the texts the dialog fetches while it is built are
    // already translated. Being declared first, it is also destroyed after the dialog.
    testsupport::EnglishInterface english;
    ASSERT_TRUE(english.Installed());
    Composer c;
    EXPECT_EQ(c.dialog.windowTitle(), QStringLiteral("PDF Composer"));
    QStringList captions;
    for (const int id : {CPDFDlg::kGenerateId, CPDFDlg::kCloseId, CPDFDlg::kAddFilesId, CPDFDlg::kRemoveId,
                         CPDFDlg::kSortId, CPDFDlg::kMoveUpId, CPDFDlg::kMoveDownId})
        captions << platform::DlgItemAs<QPushButton>(&c.dialog, id)->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Create"), QStringLiteral("Close"), QStringLiteral("Add files"),
                                     QStringLiteral("Remove"), QStringLiteral("Sort"), QStringLiteral("Move up"),
                                     QStringLiteral("Move down")}));
    // The positions matter as well as the texts: the settings keep the choice as an index into
    // this list.
    QStringList sizes;
    for (int i = 0; i < c.PageSize()->count(); ++i)
        sizes << c.PageSize()->itemText(i);
    EXPECT_EQ(sizes, (QStringList{QStringLiteral("Original size"), QStringLiteral("A4"), QStringLiteral("Letter"),
                                  QStringLiteral("By resolution")}));
    const QStringList chinese = testsupport::ChineseTexts(&c.dialog);
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('\n')).toStdString();
}

TEST(CPDFDlg, ListOperationsKeepTheSelectionOnTheEntriesMoved)
{
    Composer c;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        c.chosenFiles << MakePicture(c.folder + QLatin1Char('/') + QString::fromLatin1(name));
    c.Click(CPDFDlg::kAddFilesId);
    // The same file spelled another way. Comparing the paths as plain text would take it for a new
    // one.
    c.chosenFiles = {c.folder + QStringLiteral("/./a.jpg")};
    c.Click(CPDFDlg::kAddFilesId); // the same file again: nothing added
    ASSERT_EQ(c.Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));

    // Up at the top and down at the bottom change nothing.
    c.Select(0);
    c.Click(CPDFDlg::kMoveUpId);
    c.Select(2);
    c.Click(CPDFDlg::kMoveDownId);
    EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    // Moving keeps the moved entry selected and shown.
    c.Select(2);
    ASSERT_TRUE(c.Preview()->HasPicture());
    // c.jpg goes from row 2 to row 1 and b.jpg drops to row 2; the current row follows c.jpg and
    // the preview keeps its picture.
    c.Click(CPDFDlg::kMoveUpId);
    EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("c.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(c.List()->currentRow(), 1);
    EXPECT_TRUE(c.Preview()->HasPicture());

    // Sorting: descending first, then ascending.
    c.Click(CPDFDlg::kSortId);
    // The list stood at a, c, b. Merely turning it round would give b, c, a, so this order shows a
    // real sort.
    EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("c.jpg"), QStringLiteral("b.jpg"), QStringLiteral("a.jpg")}));
    // The dialog remembers the direction between clicks, and each of these two clicks takes the
    // other one.
    c.Click(CPDFDlg::kSortId);
    EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));

    // Removing the last of three selects the new last; removing the only one, nothing.
    c.Select(2);
    c.Click(CPDFDlg::kRemoveId);
    EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(c.List()->currentRow(), 1);
    // These two clicks select nothing themselves. They rely on what the click before left
    // selected: first b.jpg at row 1, then a.jpg at row 0.
    c.Click(CPDFDlg::kRemoveId);
    c.Click(CPDFDlg::kRemoveId);
    EXPECT_TRUE(c.Names().isEmpty());
    EXPECT_EQ(c.List()->currentRow(), -1);
}

// A dropped folder is replaced by the pictures in it, at its place among the dropped items. The
// text file is passed over without spoiling the drop for the others.
TEST(CPDFDlg, DroppedFoldersAndPicturesJoinTheListAndOtherFilesDoNot)
{
    Composer c;
    const QString sub = c.folder + QStringLiteral("/scans");
    QDir().mkpath(sub);
    MakePicture(sub + QStringLiteral("/p1.jpg"));
    const QString single = MakePicture(c.folder + QStringLiteral("/single.png"));
    ASSERT_TRUE(testsupport::WriteFile(c.folder + QStringLiteral("/readme.txt"), "text"));

    // The events below keep only a pointer to this object, so it has to outlive them both.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(sub), QUrl::fromLocalFile(single),
                  QUrl::fromLocalFile(c.folder + QStringLiteral("/readme.txt"))});
    // An item view gets its drag events through its viewport, so they are sent there and not to
    // the list itself.
    QWidget *viewport = c.List()->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // Qt delivers a drop only to a widget that accepted the drag on entering. Sending the drop by
    // hand skips that condition, so it is checked here.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("p1.jpg"), QStringLiteral("single.png")}));
}

TEST(CPDFDlg, ThePicturesOfTheFolderComeInNameOrderWithTheirSmallPictures)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("ordered"));
    QStringList made;
    // Made out of order, so that neither the order of creation nor a comparison as text, which
    // puts 10 before 2, gives the expected list.
    for (const int n : {10, 2, 1, 11, 3})
        MakePicture(folder + QStringLiteral("/%1.jpg").arg(n), 60 + n, 40);
    // Its name makes it a picture for the list, though it cannot be decoded. It has to be listed
    // all the same, between 3 and 10.
    ASSERT_TRUE(testsupport::WriteFile(folder + QStringLiteral("/9.png"), "not a picture inside"));
    Composer c(folder);
    EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("1.jpg"), QStringLiteral("2.jpg"), QStringLiteral("3.jpg"),
                                      QStringLiteral("9.png"), QStringLiteral("10.jpg"), QStringLiteral("11.jpg")}));
    // Each entry names its file and folder; its small picture is made on a worker and
    // replaces the placeholder when it comes.
    EXPECT_TRUE(c.List()->item(0)->text().startsWith(QStringLiteral("1.jpg\n")));
    EXPECT_EQ(c.List()->item(0)->toolTip(), QDir::toNativeSeparators(folder + QStringLiteral("/1.jpg")));
    // Read before any events are processed, so the first entry still shows its placeholder. An
    // entry counts as done once its icon's key differs from this one.
    const qint64 placeholder = c.List()->item(0)->icon().cacheKey();
    ASSERT_TRUE(testsupport::WaitFor([&] {
        for (int i = 0; i < c.List()->count(); ++i)
            if (c.List()->item(i)->icon().cacheKey() == placeholder)
                return false;
        return true;
    }));
    // The middle pixel is well inside the picture, clear of any margin. The tolerance of 30 allows
    // for what JPEG and scaling do to the colour.
    const QImage first = c.List()->item(0)->icon().pixmap(48, 48).toImage();
    EXPECT_EQ(first.width(), 48);
    EXPECT_NEAR(first.pixelColor(first.width() / 2, first.height() / 2).blue(), 200, 30);
    // The file that is no picture gets a mark of its own, not the picture of another.
    EXPECT_NE(c.List()->item(3)->icon().cacheKey(), c.List()->item(0)->icon().cacheKey());
}

// Follows one list of five through buttons, drag and drop and keys. Each step starts from the
// order and selection the step before left, so a change to one step alters what the later ones
// expect.
TEST(CPDFDlg, SeveralEntriesMoveAndGoTogether)
{
    Composer c;
    c.AddNamed({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("d.jpg"),
                QStringLiteral("e.jpg")});
    const auto names = [&](std::initializer_list<const char *> list) {
        QStringList result;
        for (const char *name : list)
            result << QString::fromLatin1(name);
        return result;
    };
    c.Select(1);
    c.AlsoSelect(3);
    // b.jpg at row 1 and d.jpg at row 3 each change places with the entry above: a b c d e becomes
    // b a d c e, with rows 0 and 2 selected.
    c.Click(CPDFDlg::kMoveUpId);
    EXPECT_EQ(c.Names(), names({"b.jpg", "a.jpg", "d.jpg", "c.jpg", "e.jpg"}));
    EXPECT_EQ(c.SelectedRows(), (QList<int>{0, 2}));
    // The block at the top stays; the other entry moves on.
    c.Click(CPDFDlg::kMoveUpId);
    EXPECT_EQ(c.Names(), names({"b.jpg", "d.jpg", "a.jpg", "c.jpg", "e.jpg"}));
    EXPECT_EQ(c.SelectedRows(), (QList<int>{0, 1}));
    // b.jpg and d.jpg now stand together at rows 0 and 1. The lower one has to pass a.jpg first
    // and b.jpg after it; the other way round they would only change places with each other.
    c.Click(CPDFDlg::kMoveDownId);
    EXPECT_EQ(c.Names(), names({"a.jpg", "b.jpg", "d.jpg", "c.jpg", "e.jpg"}));
    EXPECT_EQ(c.SelectedRows(), (QList<int>{1, 2}));

    // Dragged entries go where they are dropped, in their order.
    CPDFListBox *list = platform::DlgItemAs<CPDFListBox>(&c.dialog, CPDFDlg::kListId);
    ASSERT_NE(list, nullptr);
    QMimeData rows;
    // A drag inside the list carries its row numbers as text under the list's own type. Rows 1 and
    // 2 are b.jpg and d.jpg.
    rows.setData(QLatin1String(CPDFListBox::kRowsMimeType), "1,2");
    const QRect last = list->visualItemRect(list->item(4));
    // A quarter of its height below the middle of the last entry, so in its lower half: the drop
    // means after that entry, not before it.
    const QPoint below = last.center() + QPoint(0, last.height() / 4);
    QDragEnterEvent enter(below, Qt::MoveAction, &rows, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(below), Qt::MoveAction, &rows, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    // Taking b.jpg and d.jpg out of a b d c e leaves a c e, and the two are put in after e.jpg,
    // still selected at their new rows 3 and 4.
    EXPECT_EQ(c.Names(), names({"a.jpg", "c.jpg", "e.jpg", "b.jpg", "d.jpg"}));
    EXPECT_EQ(c.SelectedRows(), (QList<int>{3, 4}));

    // The keyboard moves and removes them too.
    c.List()->setFocus();
    // Rows 3 and 4 move up as a block, so e.jpg ends up below both. The opposite key then restores
    // the order exactly.
    QTest::keyClick(c.List(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(c.Names(), names({"a.jpg", "c.jpg", "b.jpg", "d.jpg", "e.jpg"}));
    QTest::keyClick(c.List(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(c.Names(), names({"a.jpg", "c.jpg", "e.jpg", "b.jpg", "d.jpg"}));
    EXPECT_EQ(c.SelectedRows(), (QList<int>{3, 4}));

    // Removing several takes them all; the entry now in the first one's place is selected.
    c.Select(0);
    c.AlsoSelect(2);
    c.AlsoSelect(4);
    // a.jpg, e.jpg and d.jpg go from rows 0, 2 and 4, leaving c.jpg and b.jpg. c.jpg, now at row
    // 0, is selected, and so it is the one the Delete key takes next.
    c.Click(CPDFDlg::kRemoveId);
    EXPECT_EQ(c.Names(), names({"c.jpg", "b.jpg"}));
    EXPECT_EQ(c.SelectedRows(), (QList<int>{0}));
    QTest::keyClick(c.List(), Qt::Key_Delete);
    EXPECT_EQ(c.Names(), names({"b.jpg"}));
}

// The dialog makes its own PDF file first, so the test needs no ready-made document.
TEST(CPDFDlg, PdfFilesJoinTheListAndTheirPagesTheDocument)
{
    Composer c;
    c.AddNamed({QStringLiteral("a.jpg")});
    const QString earlier = c.folder + QStringLiteral("/earlier.pdf");
    c.chosenOutput = earlier;
    c.Click(CPDFDlg::kGenerateId);
    // Waits only for the name to appear. The test counts on a document being complete by the time
    // it stands under its final name, since it is read straight away.
    ASSERT_TRUE(testsupport::WaitFor([&] { return QFileInfo::exists(earlier); }, 20000));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(earlier)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c.List()->viewport(), &drop);
    c.chosenFiles = {earlier}; // the same again through the file dialog: kept once
    c.Click(CPDFDlg::kAddFilesId);
    EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("earlier.pdf")}));

    const QString joined = c.folder + QStringLiteral("/joined.pdf");
    c.chosenOutput = joined;
    c.Click(CPDFDlg::kGenerateId);
    ASSERT_TRUE(testsupport::WaitFor([&] { return QFileInfo::exists(joined); }, 20000));
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), joined});
    ASSERT_TRUE(qpdf.waitForFinished());
    // One page from a.jpg and one from earlier.pdf.
    EXPECT_EQ(qpdf.readAllStandardOutput().trimmed().toInt(), 2);
}

// One settings object serves all the dialogs here, as if the program were started again with the
// same file.
TEST(CPDFDlg, ThePageSizeIsKeptInTheSettingsAndShapesThePages)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("sized"));
    settings::CIniFile settings(folder + QStringLiteral("/QLTX.ini"));
    QString pdf;
    {
        Composer c({}, &settings);
        EXPECT_EQ(c.PageSize()->currentIndex(), 0) << "original size at first";
        EXPECT_FALSE(c.PageSize()->accessibleName().isEmpty());
        c.PageSize()->setCurrentIndex(1);
        // Stored as soon as the choice changes, before any document is made. The default of -1
        // tells a missing value from a stored one.
        EXPECT_EQ(settings.ReadInt(settings::kPdfPageSize, -1), 1);
        c.AddNamed({QStringLiteral("wide.jpg")});
        pdf = c.folder + QStringLiteral("/a4.pdf");
        c.chosenOutput = pdf;
        c.Click(CPDFDlg::kGenerateId);
        ASSERT_TRUE(testsupport::WaitFor([&] { return QFileInfo::exists(pdf); }, 20000));
    }
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished());
    // A4 is 210 by 297 mm, which is 595.276 by 841.89 points at 72 to the inch. The longer side
    // comes first because the 64 by 48 picture is wider than high and the page is turned to match.
    EXPECT_TRUE(info.readAllStandardOutput().contains("841.89 x 595.276 pts (A4)"));

    Composer again({}, &settings);
    EXPECT_EQ(again.PageSize()->currentIndex(), 1) << "the choice comes back";
    // The list has four sizes, at 0 to 3, so 9 names none of them.
    settings.WriteInt(settings::kPdfPageSize, 9);
    Composer strange({}, &settings);
    EXPECT_EQ(strange.PageSize()->currentIndex(), 0) << "a hand-edited number gives the original size";
}

TEST(CPDFDlg, AWrittenDocumentIsAnnouncedWithTheWayToItAndTheDialogsStartInTheFolder)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("Picture"));
    MakePicture(folder + QStringLiteral("/1.jpg"));
    Composer c(folder);
    // Built from the folder's real name, as the name of a temporary folder need not be just the
    // hint it was made with.
    const QString suggested = folder + QLatin1Char('/') + QFileInfo(folder).fileName() + QStringLiteral(".pdf");
    EXPECT_EQ(c.dialog.SuggestedOutput(), suggested);
    // A name taken is not suggested: accepting the suggestion never replaces a document.
    ASSERT_TRUE(testsupport::WriteFile(suggested, "an older document"));
    EXPECT_EQ(c.dialog.SuggestedOutput(),
              folder + QLatin1Char('/') + QFileInfo(folder).fileName() + QStringLiteral(" (2).pdf"));
    QList<QUrl> opened;
    // Takes the place of starting a program and records what would be opened. Returning true
    // reports success, after which the notice goes away.
    c.dialog.Notice()->SetOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    EXPECT_FALSE(c.dialog.Notice()->isVisible());
    // Typed without an extension; the notice has to give the name actually written, out.pdf.
    c.chosenOutput = folder + QStringLiteral("/out");
    c.Click(CPDFDlg::kGenerateId);
    ASSERT_TRUE(testsupport::WaitFor([&] { return c.dialog.Notice()->isVisible(); }, 20000));
    EXPECT_TRUE(c.dialog.Notice()->Text().contains(QStringLiteral("out.pdf")));
    EXPECT_EQ(testsupport::UnusableControls(&c.dialog).join(QLatin1Char('\n')).toStdString(), "");
    // It lies over the list, clear of the buttons below it.
    EXPECT_TRUE(c.List()->geometry().contains(c.dialog.Notice()->geometry()));
    QTest::mouseClick(c.dialog.Notice()->OpenFolderButton(), Qt::LeftButton);
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(folder)}));
    EXPECT_FALSE(c.dialog.Notice()->isVisible());
    // Brings the notice back without writing another document, since opening the folder has hidden
    // it.
    c.dialog.Notice()->ShowSaved(folder + QStringLiteral("/out.pdf"));
    QTest::mouseClick(c.dialog.Notice()->OpenButton(), Qt::LeftButton);
    EXPECT_EQ(opened.last(), QUrl::fromLocalFile(folder + QStringLiteral("/out.pdf")));
    // A desktop without a program for it: the notice says so and stays.
    c.dialog.Notice()->SetOpener([](const QUrl &) { return false; });
    c.dialog.Notice()->ShowSaved(folder + QStringLiteral("/out.pdf"));
    QTest::mouseClick(c.dialog.Notice()->OpenButton(), Qt::LeftButton);
    EXPECT_TRUE(c.dialog.Notice()->isVisible());
    EXPECT_EQ(c.dialog.Notice()->Text(), QStringLiteral("没有能打开“out.pdf”的程序"));
}

TEST(CPDFDlg, KeepsItsShapeThroughMaximiseAndRestoreAndGrowsItsListAndPreview)
{
    Composer c;
    const QSize own = c.dialog.size();
    const QRect list = c.List()->geometry(), preview = c.Preview()->geometry();
    const QRect generate = platform::DlgItem(&c.dialog, CPDFDlg::kGenerateId)->geometry();
    ASSERT_GT(own.width(), 400);
    ASSERT_GT(own.height(), 300);

    // Shown before the window grows, so that the change of size has to move a notice that is
    // already in place.
    c.dialog.Notice()->ShowSaved(c.folder + QStringLiteral("/shown.pdf"));
    // One action serves both ways: it maximises here and restores when sent again below. The state
    // is read right after the call, so it has to have changed by the time this returns.
    platform::SendMessage(&c.dialog, msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
    ASSERT_TRUE(c.dialog.IsMaximised());
    // A notice shown stays at the foot of the list as it grows.
    EXPECT_EQ(c.dialog.Notice()->geometry().bottom(), c.List()->geometry().bottom() - 8);
    const QSize grown = c.dialog.size();
    // On a screen hardly larger than the dialog there is no growth to measure. These checks are
    // then skipped, but those on restoring still run.
    if (grown.width() > own.width() + 20 && grown.height() > own.height() + 20) {
        EXPECT_GT(c.List()->width(), list.width());
        EXPECT_GT(c.List()->height(), list.height());
        EXPECT_GT(c.Preview()->width(), preview.width());
        EXPECT_GT(c.Preview()->height(), preview.height());
        // Nothing leaves the window or runs into the list.
        for (QWidget *control : c.dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!control->isVisible() || control->isWindow())
                continue;
            SCOPED_TRACE(control->objectName().toStdString());
            EXPECT_TRUE(c.dialog.rect().contains(control->geometry()));
            if (control != c.List() && control != c.dialog.WinBar() && control != c.dialog.Notice()) {
                EXPECT_FALSE(control->geometry().intersects(c.List()->geometry()));
            }
        }
    }

    platform::SendMessage(&c.dialog, msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
    EXPECT_FALSE(c.dialog.IsMaximised());
    // Sizes and places are compared exactly, so rounding on the way out and back must not leave a
    // control even one pixel off.
    EXPECT_EQ(c.dialog.size(), own);
    EXPECT_TRUE(c.dialog.isVisible());
    EXPECT_EQ(c.List()->geometry(), list);
    EXPECT_EQ(c.Preview()->geometry(), preview);
    EXPECT_EQ(platform::DlgItem(&c.dialog, CPDFDlg::kGenerateId)->geometry(), generate);
}

// Gives 0 when qpdf cannot be started or prints no number, which fails a test that expects pages.
int PdfPages(const QString &pdf)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf});
    qpdf.waitForFinished();
    return qpdf.readAllStandardOutput().trimmed().toInt();
}

TEST(CPDFDlg, GenerateWritesTheListInOrderUnderTheNameWithItsExtension)
{
    Composer c;
    for (int i = 0; i < 3; ++i)
        c.chosenFiles << MakePicture(c.folder + QStringLiteral("/p%1.jpg").arg(i));
    c.Click(CPDFDlg::kAddFilesId);

    struct Case
    {
        QString typed;
        QString written;
    };
    // The extension is added where it is missing and recognised in capitals, so upper.PDF does not
    // become upper.PDF.pdf.
    for (const Case &row : {Case{QStringLiteral("report"), QStringLiteral("report.pdf")},
                            Case{QStringLiteral("upper.PDF"), QStringLiteral("upper.PDF")}}) {
        SCOPED_TRACE(row.typed.toStdString());
        c.chosenOutput = c.folder + QLatin1Char('/') + row.typed;
        c.Click(CPDFDlg::kGenerateId);
        const QString pdf = c.folder + QLatin1Char('/') + row.written;
        ASSERT_TRUE(testsupport::WaitFor([&] { return QFileInfo::exists(pdf); }, 20000));
        EXPECT_EQ(PdfPages(pdf), 3);
    }
    EXPECT_TRUE(c.dialog.isVisible()) << "the dialog stays open after writing";

    // A cancelled choice does nothing; an empty list closes the dialog without a file.
    c.chosenOutput.clear();
    c.Click(CPDFDlg::kGenerateId);
    EXPECT_TRUE(c.dialog.isVisible());
    // One selection is enough for three removals, since after each the entry that takes the
    // removed one's place is selected.
    c.Select(0);
    for (int i = 0; i < 3; ++i)
        c.Click(CPDFDlg::kRemoveId);
    // A usable name is set on purpose: if the dialog did try to write an empty list, the file
    // checked below would appear.
    c.chosenOutput = c.folder + QStringLiteral("/empty");
    c.Click(CPDFDlg::kGenerateId);
    EXPECT_FALSE(c.dialog.isVisible());
    EXPECT_EQ(c.dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(QFileInfo::exists(c.folder + QStringLiteral("/empty.pdf")));
}

TEST(CPDFDlg, AFolderThatCannotBeWrittenIsToldAndNothingIsLeft)
{
    Composer c;
    c.chosenFiles << MakePicture(c.folder + QStringLiteral("/p.jpg"));
    c.Click(CPDFDlg::kAddFilesId);
    // A "folder" that is a file: no one, not even root, can create a document in it.
    const QString notFolder = c.folder + QStringLiteral("/plain-file");
    ASSERT_TRUE(testsupport::WriteFile(notFolder, "x"));
    c.chosenOutput = notFolder + QStringLiteral("/out.pdf");
    QString told;
    // The message box runs its own loop; a timer answers it from inside that loop.
    QTimer answer;
    // Repeats because the moment the box appears is not known; until then there is no active modal
    // widget and nothing happens. The text is read before the box is closed.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            told = box->text();
            box->accept();
        }
    });
    // Started before the click, which may not return until the box has been answered.
    answer.start(20);
    c.Click(CPDFDlg::kGenerateId);
    EXPECT_TRUE(testsupport::WaitFor([&] { return !told.isEmpty(); }, 20000));
    EXPECT_TRUE(told.contains(QStringLiteral("out.pdf"))) << told.toStdString();
    // Hidden files are listed too, so a half-written file with a dot before its name would show
    // up. Only the two files the test made may be there.
    EXPECT_EQ(QDir(c.folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("p.jpg"), QStringLiteral("plain-file")}));
}

TEST(CPDFDlg, ClosingWhileWritingCancelsAndLeavesNoFile)
{
    Composer c;
    // Forty pages of this size keep the worker busy long enough for the close to come while it is
    // still writing.
    const QString page = MakePicture(c.folder + QStringLiteral("/big.png"), 2000, 2800);
    for (int i = 0; i < 40; ++i) {
        const QString copy = c.folder + QStringLiteral("/page%1.png").arg(i);
        // Copies have paths of their own, so the list keeps all forty where it would keep one file
        // only once. Copying also avoids encoding the picture forty times.
        QFile::copy(page, copy);
        c.chosenFiles << copy;
    }
    c.Click(CPDFDlg::kAddFilesId);
    c.chosenOutput = c.folder + QStringLiteral("/long.pdf");
    c.Click(CPDFDlg::kGenerateId);
    c.dialog.reject(); // waits for the worker
    // Checked at once, without waiting: by the time reject returns, the worker must have stopped
    // and tidied up.
    EXPECT_FALSE(QFileInfo::exists(c.folder + QStringLiteral("/long.pdf")));
    EXPECT_TRUE(QDir(c.folder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace

TEST(CPDFDlg, AddedFilesAreAppendedWithoutBecomingCurrent)
{
    Composer c;
    for (const char *name : {"a.jpg", "b.jpg"})
        c.chosenFiles << MakePicture(c.folder + QLatin1Char('/') + QString::fromLatin1(name));
    c.Click(CPDFDlg::kAddFilesId);
    ASSERT_EQ(c.Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(c.List()->currentRow(), -1) << "the first add picks no entry";
    EXPECT_TRUE(c.List()->selectedItems().isEmpty());
    EXPECT_FALSE(c.Preview()->HasPicture());

    // Until the user picks an entry, the list buttons act on nothing.
    for (const int id : {CPDFDlg::kRemoveId, CPDFDlg::kMoveDownId, CPDFDlg::kMoveUpId}) {
        // With nothing selected, neither removing nor moving may fall back on the first or last
        // entry.
        SCOPED_TRACE(id);
        c.Click(id);
        EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    }

    // With an entry picked, a further add keeps it picked and goes to the end.
    c.Select(1);
    // Replaces the earlier choice, so that only the new file is offered.
    c.chosenFiles = {MakePicture(c.folder + QStringLiteral("/c.jpg"))};
    c.Click(CPDFDlg::kAddFilesId);
    EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_EQ(c.List()->currentRow(), 1);
    EXPECT_TRUE(c.List()->item(1)->isSelected());
}

TEST(CPDFDlg, TheWindowBarOffersMinimiseMaximiseAndClose)
{
    Composer c;
    const CXWinBar *bar = c.dialog.findChild<CXWinBar *>();
    ASSERT_NE(bar, nullptr);
    for (const int id : {CXWinBar::kMinimiseId, CXWinBar::kMaximiseId, CXWinBar::kCloseId}) {
        SCOPED_TRACE(id);
        ASSERT_NE(bar->Button(id), nullptr);
        EXPECT_TRUE(bar->Button(id)->isVisible());
    }
    QTest::mouseDClick(const_cast<CXWinBar *>(bar), Qt::LeftButton, {}, QPoint(bar->width() / 3, bar->height() / 2));
    // Waits, since the window may need some turns of the event loop before it reports the new
    // state.
    EXPECT_TRUE(testsupport::WaitFor([bar] { return bar->IsMaximised(); })) << "a double click on the bar maximises";
}
