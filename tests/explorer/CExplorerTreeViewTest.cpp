/*
 * Drives the folder tree, the pane around it and the linked file list against real temporary
 * folders, and checks both the disk and what the widgets show. A test builds a SaveFolder and a
 * Workspace, opens a folder through the pane, then acts by key press, message or drop. Selecting a
 * folder in the tree makes the list fill later, so WaitFilled comes before a look at the list's
 * column. Message boxes are modal: AnswerNextBox has to be called before the action that opens
 * one. Paths are compared as the tree's PathOf returns them, without a trailing slash.
 */
#include "ExplorerTestSupport.h"
#include "common/TestSupport.h"
#include "explorer/CExplorerListView.h"
#include "explorer/CExplorerTreeView.h"
#include "explorer/CQDirPane.h"
#include "explorer/FileListMime.h"
#include "explorer/FreedesktopTrash.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using explorertest::Column;
using explorertest::Workspace;

// Takes the direct children in the order the tree holds them, so comparing the result checks
// sorting as well as content. A null item gives an empty list instead of a crash.
QStringList ChildNames(const QTreeWidgetItem *item)
{
    QStringList names;
    for (int i = 0; item && i < item->childCount(); ++i)
        names.push_back(item->child(i)->text(0));
    return names;
}

// A save folder with Picture (one picture, two subfolders), Record, a lower-case folder,
// a hidden one and a file.
struct SaveFolder
{
    // Must stay the first member: picture and record are built from it, and members are
    // initialised in the order they are declared.
    QString root = testsupport::MakeTempFolder(QStringLiteral("Scans"));
    QString picture = root + QStringLiteral("/Picture");
    QString record = root + QStringLiteral("/Record");

    SaveFolder()
    {
        // Picture does not exist yet at this point, so this relies on WriteFile making the missing
        // folder above the file.
        testsupport::WriteFile(picture + QStringLiteral("/a.jpg"), "a");
        QDir().mkpath(picture + QStringLiteral("/2024/March"));
        QDir().mkpath(picture + QStringLiteral("/Batch"));
        QDir().mkpath(record);
        QDir().mkpath(root + QStringLiteral("/archive"));
        QDir().mkpath(root + QStringLiteral("/.cache"));
        testsupport::WriteFile(root + QStringLiteral("/loose.jpg"), "l");
    }
};

// Keeps the order and any duplicates, so comparing with a one-element list also proves that the
// selection was announced just once.
QStringList FolderSelections(MessageRecorder &window)
{
    QStringList paths;
    for (const platform::Message &m : window.messages)
        if (m.id == msg::kFolderSelected)
            paths.push_back(m.text);
    return paths;
}

// Separates the two steps of opening: SetRootPath fills the tree and selects nothing, and
// NavigateTo then makes the selection that fills the list and tells the window.
TEST(CExplorerTreeView, ShowsTheSaveFolderExpandedAndSelectsThePictureFolder)
{
    SaveFolder save;
    Workspace w;
    CExplorerTreeView *tree = w.Tree();
    EXPECT_EQ(platform::DlgItem(w.pane, CExplorerTreeView::kControlId), tree);
    EXPECT_EQ(tree->accessibleName(), QStringLiteral("文件夹"));

    // The list is linked before the first navigation, because the selection made there is what has
    // to fill it.
    w.pane->LinkFileList(w.List());
    w.pane->SetRootPath(save.root);
    // An ASSERT, since the item fetched next is dereferenced without a further check.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QFileInfo(save.root).fileName());
    EXPECT_TRUE(root->isExpanded());
    // The order ignores letter case: by character code "archive" would come last, as 'a' is 97
    // while 'P' is 80 and 'R' is 82.
    EXPECT_EQ(ChildNames(root), (QStringList{"archive", "Picture", "Record"})) << "by name, hidden ones left out";
    EXPECT_EQ(tree->currentItem(), nullptr) << "nothing is selected until a navigation";
    // One level ahead: Picture shows its expand button.
    EXPECT_EQ(ChildNames(root->child(1)), (QStringList{"2024", "Batch"}));

    w.pane->NavigateTo(save.picture);
    ASSERT_TRUE(explorertest::WaitFilled(w.List()));
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(CExplorerTreeView::PathOf(tree->currentItem()), save.picture);
    EXPECT_EQ(Column(w.List(), 0), QStringList{"a.jpg"});
    // One entry for the navigation and none for SetRootPath before it.
    EXPECT_EQ(FolderSelections(w.window), QStringList{save.picture});

    // Deeper, and the folders above it are opened on the way.
    w.pane->NavigateTo(save.picture + QStringLiteral("/2024/March/"));
    // The target ended in a slash and March had not been shown before, so the path is normalised
    // and the levels down to it are loaded during the navigation.
    EXPECT_EQ(CExplorerTreeView::PathOf(tree->currentItem()), save.picture + QStringLiteral("/2024/March"));
    EXPECT_TRUE(root->child(1)->isExpanded());

    // Targets that name no folder of the tree leave the selection alone: another letter
    // case is another folder here.
    for (const QString &target : {save.root + QStringLiteral("/picture"), save.root + QStringLiteral("/Gone"),
                                  QStringLiteral("/"), save.root + QStringLiteral("/.cache")}) {
        // In turn: a name differing only in case, a folder that does not exist, one above the
        // root, and one that exists on disk but is hidden and so has no item.
        SCOPED_TRACE(target.toStdString());
        w.pane->NavigateTo(target);
        EXPECT_EQ(CExplorerTreeView::PathOf(tree->currentItem()), save.picture + QStringLiteral("/2024/March"));
    }
}

TEST(CExplorerTreeView, ARebuildAfterAPhotographShowsTheNewFileAndFoldersChangedOutsideCatchUp)
{
    SaveFolder save;
    Workspace w;
    w.Show(save.root, save.picture);
    CExplorerTreeView *tree = w.Tree();

    // A folder made and a folder removed outside the program.
    QDir().mkpath(save.root + QStringLiteral("/New"));
    ASSERT_TRUE(QDir(save.picture + QStringLiteral("/Batch")).removeRecursively());
    testsupport::WriteFile(save.picture + QStringLiteral("/b.jpg"), "b");
    // The message's text names the folder to read again. Nothing waits between this call and the
    // check, so the refresh has to be complete when SendMessage returns.
    platform::SendMessage(tree, msg::kRefreshFolder, 0, 0, save.root);
    EXPECT_EQ(ChildNames(tree->topLevelItem(0)), (QStringList{"archive", "New", "Picture", "Record"}));
    platform::SendMessage(tree, msg::kRefreshFolder); // the current folder: Picture
    EXPECT_EQ(ChildNames(tree->ItemOfPath(save.picture)), QStringList{"2024"});

    // What the main window does after a photograph.
    w.Show(save.root, save.picture);
    EXPECT_EQ(CExplorerTreeView::PathOf(tree->currentItem()), save.picture);
    // Sorted before comparing, so the test does not depend on the order in which the list shows
    // its files.
    QStringList listed = Column(w.List(), 0);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"a.jpg", "b.jpg"}));

    // The selected folder removed outside: its parent becomes selected on refresh.
    w.pane->NavigateTo(save.picture + QStringLiteral("/2024"));
    ASSERT_TRUE(QDir(save.picture + QStringLiteral("/2024")).removeRecursively());
    // The refresh names Picture, the folder that lost a child, while the current item still stands
    // for the removed 2024.
    platform::SendMessage(tree, msg::kRefreshFolder, 0, 0, save.picture);
    EXPECT_EQ(CExplorerTreeView::PathOf(tree->currentItem()), save.picture);
    EXPECT_TRUE(ChildNames(tree->ItemOfPath(save.picture)).isEmpty());
}

TEST(CExplorerTreeView, FoldersOtherProgramsMakeRemoveOrRenameShowByThemselves)
{
    SaveFolder save;
    Workspace w;
    w.Show(save.root, save.picture);
    CExplorerTreeView *tree = w.Tree();
    // Looks up the top-level item at each call, so it stays valid if the tree replaces its items
    // between two polls.
    const auto rootChildren = [tree] { return ChildNames(tree->topLevelItem(0)); };
    ASSERT_EQ(rootChildren(), (QStringList{"archive", "Picture", "Record"}));

    // A file manager makes a folder beside Picture and one inside it, and renames Record.
    ASSERT_TRUE(QDir().mkpath(save.root + QStringLiteral("/New")));
    ASSERT_TRUE(QDir().mkpath(save.picture + QStringLiteral("/Inside")));
    ASSERT_TRUE(QDir().rename(save.record, save.root + QStringLiteral("/Recordings")));
    // No kRefreshFolder is sent in this test. The full list is compared, so the wait ends only
    // when New has appeared and Record has become Recordings; on a timeout the names last seen are
    // printed.
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return rootChildren() == QStringList{"archive", "New", "Picture", "Recordings"}; }, 5000))
        << rootChildren().join(QLatin1Char(' ')).toStdString();
    // Asks only for Inside, because Picture also holds 2024 and Batch.
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return ChildNames(tree->ItemOfPath(save.picture)).contains(QStringLiteral("Inside")); }, 5000));
    EXPECT_EQ(CExplorerTreeView::PathOf(tree->currentItem()), save.picture) << "the selection stays";

    // The selected folder removed: its parent is selected.
    ASSERT_TRUE(QDir(save.picture).removeRecursively());
    EXPECT_TRUE(testsupport::WaitFor([&] { return !rootChildren().contains(QStringLiteral("Picture")); }, 5000));
    // Checked without another wait: by the time Picture is seen to be gone, the selection must
    // already have moved up.
    EXPECT_EQ(CExplorerTreeView::PathOf(tree->currentItem()), save.root);
}

TEST(CExplorerTreeView, DeleteSendsTheFolderToTheTrashAndSelectsItsParent)
{
    SaveFolder save;
    Workspace w;
    w.Show(save.root, save.picture + QStringLiteral("/Batch"));
    CExplorerTreeView *tree = w.Tree();
    // Gives the folder some content, so the test can tell that the trash received the whole folder
    // and not just an empty one.
    testsupport::WriteFile(save.picture + QStringLiteral("/Batch/p.jpg"), "p");

    QString question;
    // Set up before the key press because the question is answered while keyClick is still
    // running; afterwards the text is there to compare.
    explorertest::AnswerNextBox(QMessageBox::Yes, &question);
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(question, QStringLiteral("确实要把“Batch”移到回收站吗？"));
    EXPECT_FALSE(QFileInfo::exists(save.picture + QStringLiteral("/Batch")));
    const QString trash = explorer::HomeTrashFolder();
    // The trash may store an item under another name when its own is taken, so the name is read
    // from the info file and not assumed. Exactly one match is needed for info[0] below.
    const QStringList info = QDir(trash + QStringLiteral("/info")).entryList({QStringLiteral("Batch*.trashinfo")});
    ASSERT_EQ(info.size(), 1);
    // The info file holds the original path percent-encoded, with the slashes left as they are;
    // hence "/" as the set of characters to exclude.
    EXPECT_TRUE(testsupport::ReadFile(trash + QStringLiteral("/info/") + info[0])
                    .contains("Path=" + QUrl::toPercentEncoding(save.picture + QStringLiteral("/Batch"), "/")));
    // Cuts off the ten characters of ".trashinfo": "Batch.trashinfo" gives "Batch", the name of
    // the same item under files.
    const QString trashed = trash + QStringLiteral("/files/") + info[0].chopped(10);
    EXPECT_EQ(testsupport::ReadFile(trashed + QStringLiteral("/p.jpg")), "p");
    EXPECT_EQ(CExplorerTreeView::PathOf(tree->currentItem()), save.picture);
    EXPECT_EQ(ChildNames(tree->currentItem()), QStringList{"2024"});
    ASSERT_TRUE(explorertest::WaitFilled(w.List()));
    EXPECT_EQ(Column(w.List(), 0), QStringList{"a.jpg"});

    // Shift+Delete removes for good; answering no keeps it.
    w.pane->NavigateTo(save.picture + QStringLiteral("/2024"));
    explorertest::AnswerNextBox(QMessageBox::No, &question);
    QTest::keyClick(tree, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(question, QStringLiteral("确实要永久性地删除“2024”吗？"));
    EXPECT_TRUE(QFileInfo(save.picture + QStringLiteral("/2024")).isDir());
    // Starts as NoButton, so the later comparison with No passes only if the helper really
    // reported a button for Enter.
    QMessageBox::StandardButton byEnter = QMessageBox::NoButton;
    explorertest::AnswerNextBox(QMessageBox::Yes, nullptr, 10000, &byEnter);
    QTest::keyClick(tree, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(byEnter, QMessageBox::No) << "Enter alone never deletes for good";
    EXPECT_FALSE(QFileInfo::exists(save.picture + QStringLiteral("/2024")));
    // A permanent deletion must leave no record in the trash either, under this name or a numbered
    // one.
    EXPECT_TRUE(QDir(trash + QStringLiteral("/info")).entryList({QStringLiteral("2024*")}).isEmpty());
    EXPECT_EQ(CExplorerTreeView::PathOf(tree->currentItem()), save.picture);
}

TEST(CExplorerTreeView, TheSaveFolderItselfIsNeverDeleted)
{
    SaveFolder save;
    Workspace w;
    w.Show(save.root, save.picture);
    CExplorerTreeView *tree = w.Tree();
    // Selects the root directly in the tree; the steps below then need it to stay current through
    // both rounds.
    tree->setCurrentItem(tree->topLevelItem(0));
    ASSERT_EQ(CExplorerTreeView::PathOf(tree->currentItem()), save.root);
    for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
        SCOPED_TRACE(modifier);
        QString told;
        // The box is answered with Ok and not with Yes: for the root the user is told something
        // and gets no question to confirm, with or without Shift.
        explorertest::AnswerNextBox(QMessageBox::Ok, &told);
        QTest::keyClick(tree, Qt::Key_Delete, modifier);
        EXPECT_TRUE(told.contains(QStringLiteral("保存文件夹"))) << told.toStdString();
        EXPECT_TRUE(QFileInfo(save.picture + QStringLiteral("/a.jpg")).isFile());
        EXPECT_TRUE(QFileInfo(save.record).isDir());
        EXPECT_EQ(CExplorerTreeView::PathOf(tree->currentItem()), save.root);
    }
    // The trash may have no files folder at all if nothing was trashed before, and that counts as
    // a pass. If it exists, no entry may begin with the root folder's name.
    EXPECT_FALSE(QDir(explorer::HomeTrashFolder() + QStringLiteral("/files")).exists() &&
                 !QDir(explorer::HomeTrashFolder() + QStringLiteral("/files"))
                      .entryList({QFileInfo(save.root).fileName() + QLatin1Char('*')})
                      .isEmpty());
}

TEST(CExplorerTreeView, CopyAndCutPutTheFolderOnTheClipboardForTheFileManager)
{
    SaveFolder save;
    Workspace w;
    w.Show(save.root, save.picture);
    CExplorerTreeView *tree = w.Tree();
    // The second member is the word expected on the first line of the clipboard data. Cut comes
    // last because the check after the loop needs the state a cut leaves.
    const struct
    {
        Qt::Key key;
        QByteArray first;
    } rows[] = {{Qt::Key_C, "copy"}, {Qt::Key_X, "cut"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.first.toStdString());
        // Emptied for each row, so what the first key left behind cannot make the second one pass.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(tree, row.key, Qt::ControlModifier);
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        // The word, one newline and the encoded URL, with no newline at the end. The plain URL
        // list checked next does not say whether the files were copied or cut.
        EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")),
                  row.first + '\n' + QUrl::fromLocalFile(save.picture).toEncoded());
        EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(save.picture)});
        const explorer::FileList back = explorer::ReadFileList(data);
        EXPECT_EQ(back.paths, QStringList{save.picture});
        EXPECT_EQ(back.cut, row.key == Qt::Key_X);
    }
    EXPECT_EQ(tree->RememberedParent(), save.root) << "a cut remembers where the folder was";
    EXPECT_TRUE(QFileInfo(save.picture).isDir()) << "nothing moves until it is pasted";

    // What the file manager copied or cut is pasted into the selected folder.
    const QString outside = testsupport::MakeTempFolder(QStringLiteral("paste"));
    testsupport::WriteFile(outside + QStringLiteral("/c.jpg"), "c");
    testsupport::WriteFile(outside + QStringLiteral("/d.jpg"), "d");
    // Written by hand as another program would, with this one format and no URL list, so pasting
    // must manage with it alone. The clipboard takes ownership of the object.
    auto *copied = new QMimeData;
    copied->setData(QStringLiteral("x-special/gnome-copied-files"),
                    "copy\n" + QUrl::fromLocalFile(outside + QStringLiteral("/c.jpg")).toEncoded());
    QGuiApplication::clipboard()->setMimeData(copied);
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    // The paste follows the clipboard's present content, not the cut of Picture made earlier. As
    // the word was "copy", the source stays.
    EXPECT_TRUE(QFileInfo::exists(save.picture + QStringLiteral("/c.jpg")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/c.jpg")));

    w.pane->NavigateTo(save.record);
    // The last argument marks the list as cut. The two files come from different folders, one
    // outside the tree and one inside it, and both have to leave their place.
    QGuiApplication::clipboard()->setMimeData(
        explorer::MakeFileListMimeData({outside + QStringLiteral("/d.jpg"), save.picture + QStringLiteral("/c.jpg")}, true));
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(save.record + QStringLiteral("/d.jpg")));
    EXPECT_TRUE(QFileInfo::exists(save.record + QStringLiteral("/c.jpg")));
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/d.jpg"))) << "cut files move";
    EXPECT_FALSE(QFileInfo::exists(save.picture + QStringLiteral("/c.jpg")));
    ASSERT_TRUE(explorertest::WaitFilled(w.List()));
    QStringList listed = Column(w.List(), 0);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"c.jpg", "d.jpg"}));
}

TEST(CExplorerTreeView, FilesDroppedOnAFolderAreCopiedOrMovedThereAndBesideTheItemsNothingHappens)
{
    SaveFolder save;
    const QString outside = testsupport::MakeTempFolder(QStringLiteral("drops"));
    const QString a = outside + QStringLiteral("/a.jpg");
    const QString b = outside + QStringLiteral("/b.jpg");
    testsupport::WriteFile(a, "new a");
    testsupport::WriteFile(b, "b");
    Workspace w;
    w.Show(save.root, save.picture);
    CExplorerTreeView *tree = w.Tree();
    // Both points are measured before Picture is opened further down; opening it moves the rows
    // under it, Record among them.
    const QPoint onRecord = tree->visualItemRect(tree->ItemOfPath(save.record)).center();
    const QPoint onPicture = tree->visualItemRect(tree->ItemOfPath(save.picture)).center();
    // Three pixels above the lower edge, past the last row as long as the few folders do not fill
    // the view.
    const QPoint below(20, tree->viewport()->height() - 3);

    // Drops go to the viewport, which is the widget that receives mouse and drag events in a Qt
    // item view. The list is not marked as cut, so without a modifier the files are copied.
    EXPECT_TRUE(explorertest::DropOn(tree->viewport(), onRecord, explorer::MakeFileListMimeData({a, b}, false),
                                     Qt::CopyAction));
    EXPECT_EQ(testsupport::ReadFile(save.record + QStringLiteral("/a.jpg")), "new a");
    EXPECT_TRUE(QFileInfo::exists(save.record + QStringLiteral("/b.jpg")));
    EXPECT_TRUE(QFileInfo::exists(a));

    // Shift held: moved into Picture, whose old a.jpg stays.
    EXPECT_TRUE(explorertest::DropOn(tree->viewport(), onPicture, explorer::MakeFileListMimeData({a}, false),
                                     Qt::CopyAction, Qt::ShiftModifier));
    // The drag itself offered only a copy; Shift made it a move, so the source is gone.
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(testsupport::ReadFile(save.picture + QStringLiteral("/a.jpg")), "a");
    // The name was taken, so the newcomer gets a number before its extension, starting at 2:
    // "a.jpg" becomes "a (2).jpg".
    EXPECT_EQ(testsupport::ReadFile(save.picture + QStringLiteral("/a (2).jpg")), "new a");
    // Picture is the folder on show, so a drop into it has to fill the list again without a
    // navigation.
    ASSERT_TRUE(explorertest::WaitFilled(w.List()));
    EXPECT_TRUE(Column(w.List(), 0).contains(QStringLiteral("a (2).jpg"))) << "the list shows the change";

    EXPECT_FALSE(explorertest::DropOn(tree->viewport(), below, explorer::MakeFileListMimeData({b}, false),
                                      Qt::CopyAction));
    EXPECT_TRUE(QFileInfo::exists(b));

    // A folder dropped onto its own subfolder stays where it is.
    const QPoint onBatch = [&] {
        // An item has a usable rectangle only while its parent is open, so Picture is expanded
        // before Batch is measured.
        tree->ItemOfPath(save.picture)->setExpanded(true);
        return tree->visualItemRect(tree->ItemOfPath(save.picture + QStringLiteral("/Batch"))).center();
    }();
    // A box that reports the refusal would hold up the drop until somebody closes it, so its Ok is
    // arranged first.
    explorertest::AnswerNextBox(QMessageBox::Ok);
    explorertest::DropOn(tree->viewport(), onBatch, explorer::MakeFileListMimeData({save.picture}, false), Qt::MoveAction);
    EXPECT_TRUE(QFileInfo(save.picture + QStringLiteral("/a.jpg")).isFile());
    EXPECT_FALSE(QFileInfo::exists(save.picture + QStringLiteral("/Batch/Picture")));
}

} // namespace
