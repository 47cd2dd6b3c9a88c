#include "common/TestSupport.h"
#include "composer/CPDFDlg.h"
#include "composer/CPdfPreview.h"
#include "imagekit/ImageTypes.h"
#include "imagekit/Picture.h"
#include "platform/DialogTemplate.h"
#include "widgets/CDSButton.h"
#include "widgets/CXWinBar.h"

#include <QApplication>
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

QString MakePicture(const QString &path, int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(30, 120, 200));
    EXPECT_TRUE(imagekit::Picture(image).Save(path, imagekit::ImageTypeOfPath(path)));
    return path;
}

struct Composer
{
    QString folder = testsupport::MakeTempFolder(QStringLiteral("pdfdlg"));
    CPDFDlg dialog;
    QStringList chosenFiles;
    QString chosenOutput;

    explicit Composer(const QString &initialFolder = {})
    {
        dialog.SetInitialFolder(initialFolder);
        dialog.SetFileChooser([this] { return chosenFiles; });
        dialog.SetOutputChooser([this] { return chosenOutput; });
        dialog.show();
    }
    QListWidget *List() const { return platform::DlgItemAs<QListWidget>(&dialog, CPDFDlg::kListId); }
    CPdfPreview *Preview() const { return platform::DlgItemAs<CPdfPreview>(&dialog, CPDFDlg::kPreviewId); }
    void Click(int id) { QTest::mouseClick(platform::DlgItemAs<QPushButton>(&dialog, id), Qt::LeftButton); }
    void Select(int row) { List()->setCurrentRow(row); }
    QStringList Names() const
    {
        QStringList names;
        for (const QString &entry : dialog.Entries())
            names << QFileInfo(entry).fileName();
        return names;
    }
};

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
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.PNG"), QStringLiteral("b.jpg"), QStringLiteral("c.bmp")}));
    EXPECT_EQ(c.List()->currentRow(), -1);
    EXPECT_FALSE(c.Preview()->HasPicture());
    EXPECT_EQ(c.dialog.windowTitle(), QStringLiteral("PDF 文档生成器"));
    EXPECT_EQ(testsupport::UnusableControls(&c.dialog).join(QLatin1Char('\n')).toStdString(), "");
    for (const int id : {CPDFDlg::kGenerateId, CPDFDlg::kCloseId, CPDFDlg::kAddFilesId, CPDFDlg::kRemoveId,
                         CPDFDlg::kSortId, CPDFDlg::kMoveUpId, CPDFDlg::kMoveDownId, CPDFDlg::kListId,
                         CPDFDlg::kPreviewId}) {
        SCOPED_TRACE(id);
        ASSERT_NE(platform::DlgItem(&c.dialog, id), nullptr);
        EXPECT_TRUE(platform::DlgItem(&c.dialog, id)->isVisible());
        EXPECT_FALSE(platform::DlgItem(&c.dialog, id)->accessibleName().isEmpty());
    }
}

TEST(CPDFDlg, SpeaksEnglishWithTheEnglishTranslation)
{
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
    const QStringList chinese = testsupport::ChineseTexts(&c.dialog);
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('\n')).toStdString();
}

TEST(CPDFDlg, ListOperationsKeepTheSelectionWhereThePartSays)
{
    Composer c;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        c.chosenFiles << MakePicture(c.folder + QLatin1Char('/') + QString::fromLatin1(name));
    c.Click(CPDFDlg::kAddFilesId);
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
    c.Click(CPDFDlg::kMoveUpId);
    EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("c.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(c.List()->currentRow(), 1);
    EXPECT_TRUE(c.Preview()->HasPicture());

    // Sorting: descending first, then ascending.
    c.Click(CPDFDlg::kSortId);
    EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("c.jpg"), QStringLiteral("b.jpg"), QStringLiteral("a.jpg")}));
    c.Click(CPDFDlg::kSortId);
    EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));

    // Removing the last of three selects the new last; removing the only one, nothing.
    c.Select(2);
    c.Click(CPDFDlg::kRemoveId);
    EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(c.List()->currentRow(), 1);
    c.Click(CPDFDlg::kRemoveId);
    c.Click(CPDFDlg::kRemoveId);
    EXPECT_TRUE(c.Names().isEmpty());
    EXPECT_EQ(c.List()->currentRow(), -1);
}

TEST(CPDFDlg, DroppedFoldersAndPicturesJoinTheListAndOtherFilesDoNot)
{
    Composer c;
    const QString sub = c.folder + QStringLiteral("/scans");
    QDir().mkpath(sub);
    MakePicture(sub + QStringLiteral("/p1.jpg"));
    const QString single = MakePicture(c.folder + QStringLiteral("/single.png"));
    ASSERT_TRUE(testsupport::WriteFile(c.folder + QStringLiteral("/readme.txt"), "text"));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(sub), QUrl::fromLocalFile(single),
                  QUrl::fromLocalFile(c.folder + QStringLiteral("/readme.txt"))});
    QWidget *viewport = c.List()->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("p1.jpg"), QStringLiteral("single.png")}));
}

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
    c.Select(0);
    for (int i = 0; i < 3; ++i)
        c.Click(CPDFDlg::kRemoveId);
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
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            told = box->text();
            box->accept();
        }
    });
    answer.start(20);
    c.Click(CPDFDlg::kGenerateId);
    EXPECT_TRUE(testsupport::WaitFor([&] { return !told.isEmpty(); }, 20000));
    EXPECT_TRUE(told.contains(QStringLiteral("out.pdf"))) << told.toStdString();
    EXPECT_EQ(QDir(c.folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("p.jpg"), QStringLiteral("plain-file")}));
}

TEST(CPDFDlg, ClosingWhileWritingCancelsAndLeavesNoFile)
{
    Composer c;
    const QString page = MakePicture(c.folder + QStringLiteral("/big.png"), 2000, 2800);
    for (int i = 0; i < 40; ++i) {
        const QString copy = c.folder + QStringLiteral("/page%1.png").arg(i);
        QFile::copy(page, copy);
        c.chosenFiles << copy;
    }
    c.Click(CPDFDlg::kAddFilesId);
    c.chosenOutput = c.folder + QStringLiteral("/long.pdf");
    c.Click(CPDFDlg::kGenerateId);
    c.dialog.reject(); // waits for the worker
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
        SCOPED_TRACE(id);
        c.Click(id);
        EXPECT_EQ(c.Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    }

    // With an entry picked, a further add keeps it picked and goes to the end.
    c.Select(1);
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
    EXPECT_TRUE(testsupport::WaitFor([bar] { return bar->IsMaximised(); })) << "a double click on the bar maximises";
}
