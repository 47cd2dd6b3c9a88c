/*
 * Drives the file list the way a user does, with real mouse, key and drop events on its viewport,
 * and checks the rows, the paths it reports and the files on disk. A ScanFolders supplies files
 * with fixed sizes and times, and a Workspace holds the list together with its tree and pane.
 * Filling is asynchronous, so a test waits for WaitFilled or WaitFor after a change before it
 * reads the rows. TakeShownFiles hands over the reported paths and starts afresh, which is why
 * tests call it once before the step they measure. The last test needs no folder and measures the
 * painted header instead.
 */
#include "ExplorerTestSupport.h"
#include "HostileFolder.h"
#include "common/TestSupport.h"
#include "explorer/CExplorerListView.h"
#include "explorer/CExplorerTreeView.h"
#include "explorer/CQDirPane.h"
#include "explorer/CQExplorerView.h"
#include "explorer/FileListMime.h"
#include "explorer/FreedesktopTrash.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using explorertest::Column;
using explorertest::Workspace;

// Keeps the addresses the program asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // The handler is registered for the whole process and calls the slot by its name, so Open has
    // to stay a slot with that spelling. The destructor takes the handler away again, or a later
    // file address would go to a destroyed object.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    std::vector<QUrl> urls;

public slots:
    void Open(const QUrl &url) { urls.push_back(url); }
};

constexpr qint64 kNoon = 1'700'000'000'000; // some time in November 2023

// A save folder "Scans" with the folders Picture and Record; Picture holds three
// pictures saved a second apart.
struct ScanFolders
{
    // The order of these members matters: picture and record are built from root, which has to be
    // initialised first.
    QString root = testsupport::MakeTempFolder(QStringLiteral("Scans"));
    QString picture = root + QStringLiteral("/Picture");
    QString record = root + QStringLiteral("/Record");

    ScanFolders()
    {
        // Record stays empty until a test writes into it, so a test can switch to it and expect no
        // rows.
        QDir().mkpath(record);
        // The sizes try the rounding of the size column: just below one kilobyte, a large uneven
        // number, and nothing at all.
        Write(QStringLiteral("1.jpg"), 1023, kNoon);
        Write(QStringLiteral("2.jpg"), 2'500'000, kNoon + 1000);
        Write(QStringLiteral("3.jpg"), 0, kNoon + 2000);
    }
    // Sets the time after the content, because writing the file would set it to the present again.
    // Without a folder the file goes into Picture.
    QString Write(const QString &name, int size, qint64 modified, const QString &folder = {}) const
    {
        const QString path = (folder.isEmpty() ? picture : folder) + QLatin1Char('/') + name;
        testsupport::WriteFile(path, QByteArray(size, 'x'));
        explorertest::SetModified(path, modified);
        return path;
    }
};

// The click goes to the header's viewport, which is the widget that receives mouse events, at a
// point 5 pixels into the section.
void ClickHeader(CExplorerListView *list, int section)
{
    QHeaderView *header = list->header();
    const QPoint at(header->sectionViewportPosition(section) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// The centre of the row's name cell in viewport coordinates, which is what the mouse events and
// drops in these tests expect.
QPoint RowPoint(CExplorerListView *list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

// Checks the first listing, then one unbroken chain of header clicks, and last that the order
// outlives a change of folder but not a new workspace.
TEST(CExplorerListView, ListsNewestFirstWithSizesAndDatesAndHeaderClicksResort)
{
    ScanFolders folders;
    Workspace w;
    w.Show(folders.root, folders.picture);
    CExplorerListView *list = w.List();
    EXPECT_EQ(platform::DlgItem(w.view, CExplorerListView::kControlId), list);
    EXPECT_EQ(list->accessibleName(), QStringLiteral("文件列表"));
    const QStringList headers = {QStringLiteral("文件名"), QStringLiteral("大小"), QStringLiteral("日期")};
    for (int column = 0; column < 3; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(list->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
        EXPECT_GE(list->header()->sectionSize(column), (std::array{320, 80, 100})[column]);
    }
    EXPECT_EQ(list->header()->sectionSize(0), 320);
    EXPECT_GT(list->header()->sectionSize(2), list->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-15 11:08")))
        << "a whole date fits";

    EXPECT_EQ(Column(list, 0), (QStringList{"3.jpg", "2.jpg", "1.jpg"})) << "newest first";
    // Sizes are cut down to whole kilobytes: 2,500,000 / 1024 is 2441.4 and shows as 2441KB, while
    // 1023 bytes show as 0KB.
    EXPECT_EQ(Column(list, 1), (QStringList{"0KB", "2441KB", "0KB"}));
    // Formatted in local time, so the expected text agrees with the list in whatever time zone the
    // test runs.
    const QString noon = QDateTime::fromMSecsSinceEpoch(kNoon).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    EXPECT_EQ(Column(list, 2)[2], noon);
    EXPECT_EQ(list->model()->index(1, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);

    // The steps build on one another, starting from the newest-first order above, so they cannot
    // be reordered or left out singly: the same click on the date gives oldest first in the third
    // step and newest first in the fifth.
    const struct
    {
        int section;
        QStringList order;
    } clicks[] = {
        {1, {"2.jpg", "1.jpg", "3.jpg"}}, // size: largest first
        {1, {"3.jpg", "1.jpg", "2.jpg"}}, // again: smallest first
        {2, {"1.jpg", "2.jpg", "3.jpg"}}, // date after that: oldest first
        {0, {"1.jpg", "2.jpg", "3.jpg"}}, // the name does not sort
        {2, {"3.jpg", "2.jpg", "1.jpg"}},
    };
    for (const auto &click : clicks) {
        SCOPED_TRACE(click.section);
        ClickHeader(list, click.section);
        EXPECT_EQ(Column(list, 0), click.order);
    }

    // The order holds for the next folder filled, and a new list starts afresh.
    ClickHeader(list, 1);
    // The large file is the older one, so newest first would put small.jpg on top; big.jpg on top
    // shows that the size order was kept.
    folders.Write(QStringLiteral("big.jpg"), 5000, kNoon - 5000, folders.record);
    folders.Write(QStringLiteral("small.jpg"), 10, kNoon, folders.record);
    w.pane->NavigateTo(folders.record);
    ASSERT_TRUE(explorertest::WaitFilled(list));
    EXPECT_EQ(Column(list, 0), (QStringList{"big.jpg", "small.jpg"}));
    // The sort state is asked of the class and not of one list, so it is shared; creating another
    // workspace has to bring it back to the default.
    Workspace fresh;
    EXPECT_EQ(CExplorerListView::CurrentSortState(), explorer::SortState{});
}

// Changes the folder from outside and waits for the list to notice by itself; no refresh is asked
// for anywhere in this test.
TEST(CExplorerListView, FilesOtherProgramsAddAndRemoveShowAndTheChosenFilesStayChosen)
{
    ScanFolders folders;
    Workspace w;
    w.Show(folders.root, folders.picture);
    CExplorerListView *list = w.List();
    ASSERT_EQ(Column(list, 0), (QStringList{"3.jpg", "2.jpg", "1.jpg"}));
    // Chooses 2.jpg and then adds 1.jpg, which becomes the current row. The paths these clicks
    // report are thrown away, so the check further down sees only what the new listing reports.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(list, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(list, 2));
    w.TakeShownFiles();
    // The names are sorted because selected rows need not come in the order they are listed.
    auto chosen = [list] {
        QStringList names;
        for (const QModelIndex &row : list->selectionModel()->selectedRows())
            names.push_back(row.data().toString());
        names.sort();
        return names;
    };
    ASSERT_EQ(chosen(), (QStringList{"1.jpg", "2.jpg"}));

    // A file manager copies a newer picture in and removes the newest one.
    folders.Write(QStringLiteral("4.jpg"), 10, kNoon + 3000);
    ASSERT_TRUE(QFile::remove(folders.picture + QStringLiteral("/3.jpg")));
    // The folder is watched asynchronously, so the expected rows are polled for up to five
    // seconds; the two changes may arrive as one refill or as two.
    EXPECT_TRUE(testsupport::WaitFor([&] { return Column(list, 0) == QStringList{"4.jpg", "2.jpg", "1.jpg"}; }, 5000))
        << Column(list, 0).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(chosen(), (QStringList{"1.jpg", "2.jpg"}));
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("1.jpg"));
    EXPECT_TRUE(w.TakeShownFiles().isEmpty()) << "listing again shows no file by itself";

    // A copy still under way: the file grows without the folder changing, and the list
    // catches up once the file has been left alone.
    const QString growing = folders.picture + QStringLiteral("/copying.jpg");
    // No time is set here, so the file carries the present one, which is later than kNoon and puts
    // it in the first row.
    ASSERT_TRUE(testsupport::WriteFile(growing, QByteArray(10, 'x')));
    ASSERT_TRUE(testsupport::WaitFor([&] { return Column(list, 0).value(0) == QStringLiteral("copying.jpg"); }, 5000));
    {
        // The block closes the file before the wait begins, so all bytes are written out: 10 +
        // 3072 = 3082, shown as 3KB.
        QFile file(growing);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(3 * 1024, 'x'));
    }
    EXPECT_TRUE(testsupport::WaitFor([&] { return Column(list, 1).value(0) == QStringLiteral("3KB"); }, 6000))
        << Column(list, 1).join(QLatin1Char(' ')).toStdString();

    // Another folder chosen: the first one is no longer watched.
    w.pane->NavigateTo(folders.record);
    ASSERT_TRUE(explorertest::WaitFilled(list));
    folders.Write(QStringLiteral("5.jpg"), 10, kNoon + 4000, folders.picture);
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives a
    // refill set off by the old folder time to show itself. Record is empty, so even one row would
    // give it away.
    QTest::qWait(600);
    EXPECT_TRUE(Column(list, 0).isEmpty());
}

// The root holds a file of its own, loose.jpg, so an empty list shows that its files are left out
// and not merely that there were none.
TEST(CExplorerListView, TheRootFolderShowsNoFilesAndAMissingFolderNone)
{
    ScanFolders folders;
    folders.Write(QStringLiteral("loose.jpg"), 10, kNoon, folders.root);
    Workspace w;
    w.Show(folders.root, folders.picture);
    ASSERT_EQ(w.List()->model()->rowCount(), 3);
    w.pane->NavigateTo(folders.root);
    ASSERT_TRUE(explorertest::WaitFilled(w.List()));
    EXPECT_EQ(w.List()->model()->rowCount(), 0);

    // Filling from a folder that does not exist still has to finish, or WaitFilled would not
    // return true.
    w.List()->FillFromFolder(folders.root + QStringLiteral("/gone"));
    ASSERT_TRUE(explorertest::WaitFilled(w.List()));
    EXPECT_EQ(w.List()->model()->rowCount(), 0);
}

TEST(CExplorerListView, ClicksAndTheKeyboardShowTheFileAndADoubleClickOpensIt)
{
    ScanFolders folders;
    Workspace w;
    w.Show(folders.root, folders.picture);
    CExplorerListView *list = w.List();
    w.TakeShownFiles();
    // Taking the focus makes a row current, but shows nothing.
    QApplication::setActiveWindow(&w.window);
    list->setFocus();
    // Lets events queued by the change of focus run first, so that a late report would be caught
    // by the next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.TakeShownFiles().isEmpty());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(list, 1));
    EXPECT_EQ(w.TakeShownFiles(), QStringList{folders.picture + QStringLiteral("/2.jpg")});
    // The row is already current and selected, so a list that reported only changes of the current
    // row would stay silent here.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(list, 1));
    EXPECT_EQ(w.TakeShownFiles(), QStringList{folders.picture + QStringLiteral("/2.jpg")}) << "again for the same file";
    // Three rows do not reach the bottom of the viewport, so 3 pixels above its edge is free
    // space.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
    EXPECT_TRUE(w.TakeShownFiles().isEmpty()) << "below the rows";

    // The keys continue from 2.jpg in the middle row: Down goes to 1.jpg, Home to 3.jpg, End back
    // to 1.jpg and Up to 2.jpg. Every key moves the current row, so each one has a file to report.
    const struct
    {
        Qt::Key key;
        const char *file;
    } keys[] = {{Qt::Key_Down, "1.jpg"}, {Qt::Key_Home, "3.jpg"}, {Qt::Key_End, "1.jpg"}, {Qt::Key_Up, "2.jpg"}};
    for (const auto &key : keys) {
        SCOPED_TRACE(key.file);
        QTest::keyClick(list, key.key);
        EXPECT_EQ(w.TakeShownFiles(), QStringList{folders.picture + QLatin1Char('/') + QString::fromLatin1(key.file)});
    }

    // Has to exist before the double click, so the file's address reaches the recorder instead of
    // being opened on the desktop.
    UrlRecorder desktop;
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, RowPoint(list, 0));
    ASSERT_EQ(desktop.urls.size(), 1u);
    EXPECT_EQ(desktop.urls[0].toLocalFile(), folders.picture + QStringLiteral("/3.jpg"));
}

// Goes from a refused deletion through the trash to a permanent one, using up the four files, so
// that the last part finds an empty list without a selection.
TEST(CExplorerListView, DeleteSendsTheSelectedFilesToTheTrashOrShiftDeleteRemovesThem)
{
    ScanFolders folders;
    folders.Write(QStringLiteral("4.jpg"), 4, kNoon + 3000);
    Workspace w;
    w.Show(folders.root, folders.picture);
    CExplorerListView *list = w.List();
    const QString trash = explorer::HomeTrashFolder();

    // 4, 3, 2, 1: the first three are selected and go in one operation.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(list, 0));
    // Shift extends the choice from row 0 to row 2, which takes in 4.jpg, 3.jpg and 2.jpg and
    // leaves 1.jpg behind.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(list, 2));
    QString question;
    // The answer has to be arranged before the key is pressed, because the question comes up while
    // the key is still being handled.
    explorertest::AnswerNextBox(QMessageBox::No, &question);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(question, QStringLiteral("确实要把这 3 项移到回收站吗？"));
    EXPECT_EQ(Column(list, 0).size(), 4) << "a question answered no changes nothing";

    explorertest::AnswerNextBox(QMessageBox::Yes);
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_TRUE(explorertest::WaitFilled(list));
    EXPECT_EQ(Column(list, 0), QStringList{"1.jpg"});
    for (const char *name : {"4.jpg", "3.jpg", "2.jpg"}) {
        SCOPED_TRACE(name);
        const QString trashed = QString::fromLatin1(name);
        EXPECT_FALSE(QFileInfo::exists(folders.picture + QLatin1Char('/') + trashed));
        EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/files/") + trashed));
        // A trashed file has two halves: the content under files and a .trashinfo of the same name
        // under info. The latter keeps the old path percent-encoded with its slashes left as they
        // are, so the expected text is encoded the same way.
        const QByteArray info = testsupport::ReadFile(trash + QStringLiteral("/info/") + trashed + QStringLiteral(".trashinfo"));
        EXPECT_TRUE(info.contains("Path=" + QUrl::toPercentEncoding(folders.picture + QLatin1Char('/') + trashed, "/")));
    }

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(list, 0));
    QMessageBox::StandardButton byEnter = QMessageBox::NoButton;
    // Besides answering Yes, this notes which button Enter would have pressed; for a permanent
    // deletion that has to be No.
    explorertest::AnswerNextBox(QMessageBox::Yes, &question, 10000, &byEnter);
    QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_TRUE(explorertest::WaitFilled(list));
    EXPECT_EQ(question, QStringLiteral("确实要永久性地删除“1.jpg”吗？"));
    EXPECT_EQ(byEnter, QMessageBox::No) << "Enter alone never deletes for good";
    EXPECT_EQ(list->model()->rowCount(), 0);
    // Gone from the folder and absent from the trash as well: Shift+Delete went past the trash
    // instead of through it.
    EXPECT_FALSE(QFileInfo::exists(trash + QStringLiteral("/files/1.jpg")));

    // Without a selection Delete asks nothing.
    question.clear();
    explorertest::AnswerNextBox(QMessageBox::Yes, &question, 200);
    QTest::keyClick(list, Qt::Key_Delete);
    // Waits longer than the 200 given to the answering helper, so a question that did appear would
    // have left its text behind.
    QTest::qWait(300);
    EXPECT_TRUE(question.isEmpty());
}

// Covers copy, move, a name already taken, data without files, and a list without a tree. The
// steps share one folder, and the name clash in the second drop comes from the copy made by the
// first.
TEST(CExplorerListView, FilesDroppedAnywhereOnTheListGoIntoTheCurrentFolder)
{
    ScanFolders folders;
    const QString outside = testsupport::MakeTempFolder(QStringLiteral("outside"));
    const QString a = folders.Write(QStringLiteral("a.jpg"), 7, kNoon, outside);
    const QString b = folders.Write(QStringLiteral("b.jpg"), 8, kNoon, outside);
    Workspace w;
    w.Show(folders.root, folders.picture);
    CExplorerListView *list = w.List();

    // Onto a row: copied into the folder, not onto the file.
    EXPECT_TRUE(explorertest::DropOn(list->viewport(), RowPoint(list, 0), explorer::MakeFileListMimeData({a}, false),
                                     Qt::CopyAction));
    ASSERT_TRUE(explorertest::WaitFilled(list));
    EXPECT_TRUE(Column(list, 0).contains(QStringLiteral("a.jpg")));
    // The source is still there after a copy; the next drop needs it, as it moves the same file.
    EXPECT_TRUE(QFileInfo::exists(a));

    // Asked for a move: moved; the same name again arrives as a copy beside it.
    EXPECT_TRUE(explorertest::DropOn(list->viewport(), QPoint(10, list->viewport()->height() - 5),
                                     explorer::MakeFileListMimeData({a, b}, false), Qt::MoveAction));
    ASSERT_TRUE(explorertest::WaitFilled(list));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    // a.jpg is taken by the copy from the first drop, so the moved file arrives under the next
    // free name.
    EXPECT_TRUE(QFileInfo::exists(folders.picture + QStringLiteral("/a (2).jpg")));
    EXPECT_TRUE(Column(list, 0).contains(QStringLiteral("b.jpg")));

    // Data without local files is not taken.
    auto *text = new QMimeData;
    // The text looks like a path, but it is plain text and not a list of addresses, so the drop
    // has to be turned down.
    text->setText(QStringLiteral("/etc/passwd"));
    EXPECT_FALSE(explorertest::DropOn(list->viewport(), RowPoint(list, 0), text, Qt::CopyAction));

    // A list linked to no tree refuses drops.
    CExplorerListView alone;
    alone.resize(300, 200);
    alone.show();
    EXPECT_FALSE(explorertest::DropOn(alone.viewport(), QPoint(10, 10), explorer::MakeFileListMimeData({b}, false),
                                      Qt::CopyAction));
}

TEST(CExplorerListView, AHostileFolderIsListedAndEveryRowCanBeClicked)
{
    ScanFolders folders;
    const QString odd = folders.root + QStringLiteral("/Odd");
    const QStringList names = explorertest::MakeHostileFolder(odd);
    Workspace w;
    w.Show(folders.root, odd);
    CExplorerListView *list = w.List();
    // The rows come in date order, so they are sorted by name first; the names from
    // MakeHostileFolder have to be sorted the same way for this to match.
    QStringList listed = Column(list, 0);
    listed.sort();
    EXPECT_EQ(listed, names);
    w.TakeShownFiles();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(list, row));
        // Asking for the decoration makes the model come up with an icon for every odd entry as
        // well, whatever the file turns out to be.
        for (int column = 0; column < 3; ++column)
            list->model()->index(row, column).data(Qt::DecorationRole);
    }
    // One report per clicked row, neither more nor fewer, however odd the name or the file behind
    // it.
    EXPECT_EQ(w.TakeShownFiles().size(), names.size());

    // In the tree the folder named .png is a folder, and the link to the folder itself
    // opens one level at a time, as deep as the user goes, never by itself.
    QTreeWidgetItem *item = w.Tree()->ItemOfPath(odd);
    ASSERT_NE(item, nullptr);
    QString path = odd;
    // The link named self leads back to its own folder, so every level shows the same two children
    // while the path grows to Odd/self, Odd/self/self and so on. Each round checks one level and
    // then expands the next, five levels in all.
    for (int depth = 0; depth < 5; ++depth) {
        SCOPED_TRACE(depth);
        QStringList children;
        for (int i = 0; i < item->childCount(); ++i)
            children.push_back(item->child(i)->text(0));
        EXPECT_EQ(children, (QStringList{"folder.png", "self"}));
        path += QStringLiteral("/self");
        item = w.Tree()->ItemOfPath(path);
        ASSERT_NE(item, nullptr);
        item->setExpanded(true);
    }

    // A file removed behind the program's back: clicking it still only reports its
    // path, and the next refill leaves it out.
    const int row = int(Column(list, 0).indexOf(QStringLiteral("good.jpg")));
    ASSERT_TRUE(QFile::remove(odd + QStringLiteral("/good.jpg")));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(list, row));
    EXPECT_EQ(w.TakeShownFiles(), QStringList{odd + QStringLiteral("/good.jpg")});
    // Asks for the refill directly rather than waiting for the folder watch to notice the removal.
    platform::SendMessage(list, msg::kRefreshFolder);
    ASSERT_TRUE(explorertest::WaitFilled(list));
    EXPECT_FALSE(Column(list, 0).contains(QStringLiteral("good.jpg")));
    EXPECT_EQ(Column(list, 0).size(), names.size() - 1);
}

} // namespace

// Presses the usual keys for copy, cut and paste, the older Insert pairs included, and expects
// neither the clipboard nor the folder's listing to change.
TEST(CExplorerListView, ClipboardKeysLeaveTheClipboardAsItWas)
{
    ScanFolders folders;
    Workspace w;
    w.Show(folders.root, folders.picture);
    CExplorerListView *list = w.List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(list, 0));
    // A selected row is needed for the test to mean anything: with nothing selected, copy and cut
    // would have nothing to put on the clipboard.
    ASSERT_FALSE(list->selectionModel()->selectedRows().isEmpty());
    const QStringList before = Column(list, 0);
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifier modifier;
    } keys[] = {{Qt::Key_C, Qt::ControlModifier},
                {Qt::Key_X, Qt::ControlModifier},
                {Qt::Key_V, Qt::ControlModifier},
                {Qt::Key_Insert, Qt::ControlModifier},
                {Qt::Key_Insert, Qt::ShiftModifier}};
    for (const auto &k : keys) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifier).toString().toStdString());
        // Set afresh for every key, so a key that spoils the clipboard fails under its own trace
        // and does not make the next ones fail too.
        QGuiApplication::clipboard()->setText(QStringLiteral("the user's own text"));
        QTest::keyClick(list, k.key, k.modifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's own text"));
        EXPECT_EQ(Column(list, 0), before);
    }
}

#include "CExplorerListViewTest.moc"

// The size caption ends at its section's right edge and the date caption starts at the
// next one's left edge: between their inks lies clear header, so they read as two words.
TEST(CExplorerListView, TheSizeAndDateCaptionsStandApart)
{
    CExplorerListView list;
    // Leaves room for the least widths of 320, 80 and 100 that the first test asks for, so the
    // date section begins inside the grabbed picture.
    list.resize(600, 300);
    list.show();
    QApplication::processEvents();
    QHeaderView *header = list.header();
    const QImage face = header->grab().toImage();
    // The left edge of the date section, in the header's own coordinates; these are used directly
    // as pixel columns, which holds at a device pixel ratio of 1.
    const int border = header->sectionViewportPosition(2);
    // The darkest column of ink on each side of the border, within the captions' row.
    const auto inked = [&](int x) {
        for (int y = 2; y < face.height() - 2; ++y)
            if (qGray(face.pixel(x, y)) < 110)
                return true;
        return false;
    };
    // Both searches walk outwards from the border and stop at the first inked column or after 39
    // columns, leaving out the border column itself. The value -1 stands for no ink found and
    // fails the assertions before the distance is taken.
    int lastSizeInk = -1, firstDateInk = -1;
    for (int x = border - 1; x > border - 40 && lastSizeInk < 0; --x)
        if (inked(x))
            lastSizeInk = x;
    for (int x = border + 1; x < border + 40 && firstDateInk < 0; ++x)
        if (inked(x))
            firstDateInk = x;
    ASSERT_GE(lastSizeInk, 0);
    ASSERT_GE(firstDateInk, 0);
    // Ink ending 6 columns before the border and starting 5 after it is 11 apart and passes; 4 and
    // 5 make 9 and fail.
    EXPECT_GE(firstDateInk - lastSizeInk, 10) << "ink at " << lastSizeInk << " and " << firstDateInk;
}
