/*
 * Checks copying, moving and deleting on real temporary folders at two levels. A CFileOperation is
 * filled in, marked as configured and run; its return value, Errors() and anyAborted tell how it
 * went. Below that, CopyEntry and MoveEntry are called directly with hooks that stop the work or
 * act in the middle of it. After a failure the tests look at the disk too, since sources must
 * survive and partial results must go. Questions appear inside Run(), so the timer that answers
 * them is started before it.
 */
#include "HostileFolder.h"
#include "common/TestSupport.h"
#include "explorer/CFileOperation.h"
#include "explorer/FileTransfer.h"
#include "explorer/FreedesktopTrash.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// System is needed to list FIFOs and dangling links, and Hidden for names with a leading dot;
// without them a leftover of that sort would go unnoticed. Sorting respects letter case, so "Sub"
// comes before "a.jpg".
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Builds a request that is ready to run. It adds kNoErrorUi to the given flags, so failures are
// read from Errors() and no box waits for an answer; a test that wants the box has to clear the
// flag again.
CFileOperation Operation(int kind, const QStringList &sources, const QStringList &destinations, uint16_t flags)
{
    CFileOperation operation;
    operation.kind = kind;
    operation.sources = sources;
    operation.destinations = destinations;
    operation.flags = flags | CFileOperation::kNoErrorUi;
    operation.configured = true;
    return operation;
}

// Each row spoils one thing in an otherwise usable request. Three sources with two destinations
// fit neither one folder for all nor one destination for each.
TEST(CFileOperation, RefusesAnIncompleteRequest)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("refuse"));
    testsupport::WriteFile(folder + QStringLiteral("/a.jpg"), "a");
    const QString a = folder + QStringLiteral("/a.jpg");
    struct Row
    {
        const char *what;
        CFileOperation operation;
    } rows[] = {
        {"not configured", [&] { auto o = Operation(CFileOperation::kDelete, {a}, {}, 0); o.configured = false; return o; }()},
        {"kind 0", Operation(0, {a}, {folder}, 0)},
        {"kind 5", Operation(5, {a}, {folder}, 0)},
        {"no source", Operation(CFileOperation::kCopy, {}, {folder}, 0)},
        {"no destination", Operation(CFileOperation::kCopy, {a}, {}, 0)},
        {"two destinations for three sources", Operation(CFileOperation::kCopy, {a, a, a}, {folder, folder}, 0)},
    };
    for (Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(row.operation.Run());
        // Refused before any work begins, which differs from an operation that started and then
        // failed.
        EXPECT_FALSE(row.operation.Started());
    }
    // The file is still there although one row was a deletion, and no row left a copy beside it.
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("a.jpg")});
}

TEST(CFileOperation, CopiesIntoAFolderWithoutOverwritingAndNeverIntoItself)
{
    const QString from = testsupport::MakeTempFolder(QStringLiteral("from"));
    const QString into = testsupport::MakeTempFolder(QStringLiteral("into"));
    testsupport::WriteFile(from + QStringLiteral("/a.jpg"), "new");
    testsupport::WriteFile(from + QStringLiteral("/Sub/b.jpg"), "b");
    testsupport::WriteFile(into + QStringLiteral("/a.jpg"), "old");

    // Two sources and a single destination: both go into that folder under their own names, and
    // only a.jpg meets a name already in use.
    CFileOperation copy = Operation(CFileOperation::kCopy, {from + QStringLiteral("/a.jpg"), from + QStringLiteral("/Sub")},
                                    {into}, CFileOperation::kAllowUndo | CFileOperation::kNoConfirmMkdir);
    EXPECT_TRUE(copy.Run());
    EXPECT_FALSE(copy.anyAborted);
    EXPECT_EQ(testsupport::ReadFile(into + QStringLiteral("/a.jpg")), "old") << "nothing is overwritten";
    // The clash is solved by a number before the extension, without a question and without
    // counting as a failure.
    EXPECT_EQ(testsupport::ReadFile(into + QStringLiteral("/a (2).jpg")), "new");
    EXPECT_EQ(testsupport::ReadFile(into + QStringLiteral("/Sub/b.jpg")), "b");
    EXPECT_EQ(testsupport::ReadFile(from + QStringLiteral("/a.jpg")), "new") << "a copy keeps the source";

    // A folder into itself or below itself is refused, and nothing is made there.
    CFileOperation self = Operation(CFileOperation::kCopy, {from}, {from + QStringLiteral("/Sub")}, 0);
    EXPECT_FALSE(self.Run());
    // One source gives one entry in the list, so the refusal is reported once for the folder and
    // not for each item in it.
    EXPECT_EQ(self.Errors().size(), 1);
    EXPECT_EQ(Entries(from + QStringLiteral("/Sub")), QStringList{QStringLiteral("b.jpg")});
    EXPECT_FALSE(Operation(CFileOperation::kMove, {from}, {from}, 0).Run());
    EXPECT_TRUE(QFileInfo(from + QStringLiteral("/Sub/b.jpg")).isFile());
    CFileOperation stay = Operation(CFileOperation::kMove, {from + QStringLiteral("/Sub")}, {from}, 0);
    EXPECT_TRUE(stay.Run()) << "moving a folder to where it is changes nothing";
    // Also shows that Sub did not meet its own name as a clash and turn into "Sub (2)".
    EXPECT_EQ(Entries(from), (QStringList{QStringLiteral("Sub"), QStringLiteral("a.jpg")}));

    // A missing destination folder is made only when asked to.
    const QString missing = into + QStringLiteral("/New/Deeper");
    EXPECT_FALSE(Operation(CFileOperation::kCopy, {from + QStringLiteral("/a.jpg"), from + QStringLiteral("/Sub")},
                           {missing}, 0)
                     .Run());
    // With flags 0 the run fails as a whole, and it must not leave the folder behind as an empty
    // trace.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(CFileOperation, MovesAndCopiesOddFilesAsWhatTheyAre)
{
    const QString from = testsupport::MakeTempFolder(QStringLiteral("odd"));
    explorertest::MakeHostileFolder(from);
    const QString copies = testsupport::MakeTempFolder(QStringLiteral("oddcopies"));
    // Among these are a FIFO, links that lead nowhere, in a circle or to a folder, and a plain
    // folder. They share one request, so a single item handled wrongly makes the whole copy fail.
    const QStringList names = {QStringLiteral("pipe.jpg"), QStringLiteral("dangling.jpg"), QStringLiteral("loop-a.jpg"),
                               QStringLiteral("empty.jpg"), QStringLiteral("folder.png"), QStringLiteral("self")};
    QStringList sources;
    for (const QString &name : names)
        sources.push_back(from + QLatin1Char('/') + name);
    // The FIFO has no writer: a copy that opened it would never end.
    CFileOperation copy = Operation(CFileOperation::kCopy, sources, {copies}, 0);
    EXPECT_TRUE(copy.Run()) << qPrintable(copy.Errors().join(QLatin1Char('\n')));
    struct stat st;
    // lstat looks at the entry itself, where stat would follow a link. An ASSERT, because st is
    // not filled in when the call fails.
    ASSERT_EQ(lstat(QFile::encodeName(copies + QStringLiteral("/pipe.jpg")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // isSymLink also holds for a link whose target is missing, while exists() would be false for
    // it.
    EXPECT_TRUE(QFileInfo(copies + QStringLiteral("/dangling.jpg")).isSymLink());
    EXPECT_TRUE(QFileInfo(copies + QStringLiteral("/loop-a.jpg")).isSymLink());
    EXPECT_TRUE(QFileInfo(copies + QStringLiteral("/self")).isSymLink()) << "a link to a folder is not walked";
    EXPECT_TRUE(QFileInfo(copies + QStringLiteral("/folder.png")).isDir());

    // An unreadable file fails alone; the rest is copied and the failure reported.
    const QString more = testsupport::MakeTempFolder(QStringLiteral("oddmore"));
    CFileOperation locked = Operation(CFileOperation::kCopy,
                                      {from + QStringLiteral("/locked.jpg"), from + QStringLiteral("/good.jpg")}, {more}, 0);
    // Root can read a file whatever its permissions say, so the failure this part needs would not
    // happen for that user.
    if (geteuid() != 0) {
        EXPECT_FALSE(locked.Run());
        EXPECT_EQ(locked.Errors().size(), 1);
        // good.jpg comes after the locked file in the request, so its arrival shows that the
        // operation went on past the failure.
        EXPECT_EQ(Entries(more), QStringList{QStringLiteral("good.jpg")}) << "no half copy is left";
    }

    // Moving within the file system renames; the sources are gone.
    const QString moved = testsupport::MakeTempFolder(QStringLiteral("oddmoved"));
    EXPECT_TRUE(Operation(CFileOperation::kMove, sources, {moved}, 0).Run());
    // exists() follows links and is false for a dangling one, so a link left behind would be
    // missed without the second test.
    for (const QString &source : sources)
        EXPECT_FALSE(QFileInfo(source).exists() || QFileInfo(source).isSymLink()) << qPrintable(source);
    // Six names went in and six must come out; Entries counts the FIFO and the dead links as well.
    EXPECT_EQ(Entries(moved).size(), names.size());
}

// These functions take the exact target path and fail when it is taken. Choosing a free name is a
// separate step, done by UniqueNameIn, so a name taken between the two steps leads to an error and
// not to a lost file.
TEST(FileTransfer, NeverReplacesWhatIsAlreadyThere)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("noreplace"));
    const QString a = folder + QStringLiteral("/a.jpg"), b = folder + QStringLiteral("/b.jpg");
    testsupport::WriteFile(a, "a");
    testsupport::WriteFile(b, "b");
    QString error;
    // Returns the errno value itself, while MoveEntry and CopyEntry return false and put a text in
    // the last argument.
    EXPECT_EQ(explorer::RenameWithoutReplacing(a, b), EEXIST);
    EXPECT_FALSE(explorer::MoveEntry(a, b, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(explorer::CopyEntry(a, b, {}, &error));
    EXPECT_EQ(testsupport::ReadFile(a), "a");
    EXPECT_EQ(testsupport::ReadFile(b), "b");
    // A taken name is numbered from 2 on, and a free name comes back unchanged.
    EXPECT_EQ(explorer::UniqueNameIn(folder, QStringLiteral("a.jpg")), QStringLiteral("a (2).jpg"));
    EXPECT_EQ(explorer::UniqueNameIn(folder, QStringLiteral("c.jpg")), QStringLiteral("c.jpg"));
}

TEST(FileTransfer, AStoppedCopyLeavesNothingHalfDone)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("stop"));
    const QString source = folder + QStringLiteral("/Batch");
    for (int i = 0; i < 10; ++i)
        testsupport::WriteFile(source + QStringLiteral("/%1.jpg").arg(i), QByteArray(3000, 'p'));
    // The ten files and the folder itself.
    EXPECT_EQ(explorer::CountEntries(source), 11);
    // 0 stops before anything is counted; the larger values stop with part of the copy already
    // made, which is the case that needs cleaning up.
    for (const int stopAfter : {0, 1, 5, 9}) {
        SCOPED_TRACE(stopAfter);
        int steps = 0;
        // The first hook is asked whether to go on, the second counts progress. With stopAfter 5
        // the answer turns to no once the counter has reached 5. Both refer to local variables, so
        // the hooks must not outlive this round.
        const explorer::TransferHooks hooks{[&] { return steps < stopAfter; }, [&] { ++steps; }, {}};
        const QString target = folder + QStringLiteral("/Copy");
        QString error;
        EXPECT_FALSE(explorer::CopyEntry(source, target, hooks, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(explorer::EntryExists(target)) << "the partial copy is removed";
        EXPECT_EQ(explorer::CountEntries(source), 11) << "the source is untouched";
    }
}

// Another program creates the target's name after the copy looked and before it made
// its own: the copy fails, and its clean-up removes only what the copy itself made.
// The hook that tells which item is being entered runs in exactly that gap.
TEST(FileTransfer, ATargetNameTakenMeanwhileIsLeftToItsOwner)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("race"));
    const QString file = folder + QStringLiteral("/scan.jpg");
    testsupport::WriteFile(file, "mine");
    const QString tree = folder + QStringLiteral("/Batch");
    for (const char *name : {"1.jpg", "2.jpg", "3.jpg"})
        testsupport::WriteFile(tree + QLatin1Char('/') + QString::fromLatin1(name), name);
    // On another file system a move is a copy, and its clean-up was the same.
    struct stat here, shm;
    // A move within one file system is a plain rename and would not take the copying path. The
    // device numbers must therefore differ, and the second place must be writable.
    const bool otherFileSystem = stat(QFile::encodeName(folder).constData(), &here) == 0 &&
                                 stat("/dev/shm", &shm) == 0 && here.st_dev != shm.st_dev && access("/dev/shm", W_OK) == 0;
    // The process number keeps two test runs at the same time from using the same folder.
    const QString far = QStringLiteral("/dev/shm/tervio-race-test-%1").arg(getpid());

    // The hook fires at source + trigger and then writes target + appears. In the third row it
    // fires at Batch/2.jpg and writes Target/2.jpg. An empty trigger means the source itself; in
    // the second row Target/theirs.txt then brings the folder Target into being before the copy
    // can make it.
    struct Row
    {
        const char *name;
        bool move;
        QString source;
        QString trigger; // the item of the source (relative to it) whose turn it is
        QString appears; // what the other program makes then (relative to the target)
    };
    const std::vector<Row> rows = {
        {"file copied, a file appears", false, file, QString(), QString()},
        {"folder copied, a folder appears", false, tree, QString(), QStringLiteral("/theirs.txt")},
        {"folder copied, a file appears inside the copy", false, tree, QStringLiteral("/2.jpg"), QStringLiteral("/2.jpg")},
        {"file moved across file systems", true, far + QStringLiteral("/scan.jpg"), QString(), QString()},
        {"folder moved across file systems", true, far + QStringLiteral("/Batch"), QString(), QStringLiteral("/theirs.txt")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.move && !otherFileSystem)
            continue; // no second writable file system here
        if (row.move) {
            // Built anew for each move, so a row does not depend on what the one before left of
            // its source.
            QDir(far).removeRecursively();
            testsupport::WriteFile(far + QStringLiteral("/scan.jpg"), "mine");
            for (const char *name : {"1.jpg", "2.jpg", "3.jpg"})
                testsupport::WriteFile(far + QStringLiteral("/Batch/") + QString::fromLatin1(name), name);
        }
        const QString target = folder + QStringLiteral("/Target");
        // The row before may have left Target as a folder or as a file, and each of the two calls
        // deals with one of these.
        QDir(target).removeRecursively();
        QFile::remove(target);
        const QString theirs = target + row.appears;
        bool made = false;
        // The first two hooks stay empty: the copy must run without them. The third gets the full
        // path of the item about to be handled, and made keeps the file from being written again.
        const explorer::TransferHooks hooks{{}, {}, [&](const QString &entering) {
            if (!made && entering == row.source + row.trigger)
                made = testsupport::WriteFile(theirs, "theirs");
        }};
        // Taken before the call, because the sources differ: a single file in some rows, a folder
        // with three files in others.
        const int before = explorer::CountEntries(row.source);
        QString error;
        const bool done = row.move ? explorer::MoveEntry(row.source, target, hooks, &error)
                                   : explorer::CopyEntry(row.source, target, hooks, &error);
        // If the hook did not fire, there was no race and the checks below would say nothing about
        // one.
        ASSERT_TRUE(made);
        EXPECT_FALSE(done);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(testsupport::ReadFile(theirs), "theirs") << "the other program's file stays";
        EXPECT_EQ(explorer::CountEntries(row.source), before) << "the source is untouched";
        // Here the copy had made the folder Target itself, yet it has to stay because it holds the
        // other program's 2.jpg; files the copy had put beside it must be gone.
        if (!row.trigger.isEmpty()) {
            EXPECT_EQ(Entries(target), QStringList{QStringLiteral("2.jpg")}) << "only the copy's own files go";
        }
    }
    // This folder lies outside the temporary ones made through MakeTempFolder, so it is removed by
    // hand.
    QDir(far).removeRecursively();
}

TEST(CFileOperation, DeletesToTheTrashOrForGoodAfterAsking)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("delete"));
    const QString trashFiles = explorer::HomeTrashFolder() + QStringLiteral("/files");
    for (const char *name : {"keep.jpg", "trash.jpg", "gone.jpg"})
        testsupport::WriteFile(folder + QLatin1Char('/') + QString::fromLatin1(name), name);

    // kAllowUndo decides between the trash and permanent deletion, and the answer decides whether
    // anything happens at all.
    const struct
    {
        const char *name;
        uint16_t flags;
        QMessageBox::StandardButton answer;
        bool removed, inTrash;
    } rows[] = {
        {"keep.jpg", CFileOperation::kAllowUndo, QMessageBox::No, false, false},
        {"trash.jpg", CFileOperation::kAllowUndo, QMessageBox::Yes, true, true},
        {"gone.jpg", 0, QMessageBox::Yes, true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(row.name);
        QString question;
        // Runs once events are processed, which happens while the question is open inside Run().
        // If no message box is active then, question stays empty and the comparison below fails.
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                question = box->text();
                box->button(row.answer)->click();
            }
        });
        // Filled in without the helper, so the flags are exactly those of the row and kNoErrorUi
        // is not among them.
        CFileOperation operation;
        operation.kind = CFileOperation::kDelete;
        operation.flags = row.flags;
        operation.sources = {path};
        operation.configured = true;
        EXPECT_EQ(operation.Run(), row.removed);
        // Answering no counts as an abort, and Run() then returns false just as it does for a
        // failure; anyAborted tells the two apart.
        EXPECT_EQ(operation.anyAborted, !row.removed);
        EXPECT_EQ(question, (row.flags & CFileOperation::kAllowUndo)
                                ? QStringLiteral("确实要把“%1”移到回收站吗？").arg(QString::fromLatin1(row.name))
                                : QStringLiteral("确实要永久性地删除“%1”吗？").arg(QString::fromLatin1(row.name)));
        EXPECT_EQ(QFileInfo::exists(path), !row.removed);
        EXPECT_EQ(QFileInfo::exists(trashFiles + QLatin1Char('/') + QString::fromLatin1(row.name)), row.inTrash);
    }
}

// With the English translation the question before deleting, its buttons and the list of
// what failed are English, and so are the failures the operation hands back.
TEST(CFileOperation, AsksAndReportsInTheInterfacesLanguage)
{
    // Has to exist before the first box is built, because the texts are fetched at that moment.
    testsupport::EnglishInterface english;
    ASSERT_TRUE(english.Installed());
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("english"));
    const QString one = folder + QStringLiteral("/one.jpg");
    const QString two = folder + QStringLiteral("/two.jpg");
    testsupport::WriteFile(one, "1");
    testsupport::WriteFile(two, "2");

    // The number of sources picks the wording: one item is named, two are only counted. The flags
    // pick between trash and permanent deletion, which gives four questions.
    const struct
    {
        QStringList sources;
        uint16_t flags;
        const char *question;
    } rows[] = {
        {{one}, CFileOperation::kAllowUndo, "Are you sure you want to move \"one.jpg\" to the trash?"},
        {{one}, 0, "Are you sure you want to permanently delete \"one.jpg\"?"},
        {{one, two}, CFileOperation::kAllowUndo, "Are you sure you want to move these 2 items to the trash?"},
        {{one, two}, 0, "Are you sure you want to permanently delete these 2 items?"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.question);
        QString title, question, yes, no;
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                question = box->text();
                yes = box->button(QMessageBox::Yes)->text();
                no = box->button(QMessageBox::No)->text();
                // No in every row, so both files are still there for the next one.
                box->button(QMessageBox::No)->click();
            }
        });
        // A deletion needs no destination, so the empty list is accepted here although a copy
        // would be refused for it.
        CFileOperation operation = Operation(CFileOperation::kDelete, row.sources, {}, row.flags);
        EXPECT_FALSE(operation.Run());
        EXPECT_EQ(title, QStringLiteral("Confirm delete"));
        EXPECT_EQ(question, QString::fromUtf8(row.question));
        EXPECT_EQ(yes, QStringLiteral("Yes"));
        EXPECT_EQ(no, QStringLiteral("No"));
        EXPECT_TRUE(QFileInfo::exists(one));
    }

    // A source that is gone: the failure list names it in English.
    const QString missing = folder + QStringLiteral("/missing.jpg");
    const QString target = testsupport::MakeTempFolder(QStringLiteral("english-target"));
    QString title, text, details;
    // The list comes once the work is over; the timer stops with this test.
    QTimer answer;
    // Fires again and again, since the moment at which the list appears is not known. The object
    // name makes sure that the box read and closed is the failure list and not another modal
    // widget.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->objectName() != QStringLiteral("FileOperationErrors"))
            return;
        title = box->windowTitle();
        text = box->text();
        details = box->informativeText();
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(10);
    CFileOperation copy = Operation(CFileOperation::kCopy, {missing}, {target}, CFileOperation::kSilent);
    // The Operation helper has set this flag; unless it is cleared no list appears and the texts
    // compared below stay empty.
    copy.flags &= ~CFileOperation::kNoErrorUi;
    EXPECT_FALSE(copy.Run());
    const QString failure = QStringLiteral("\"%1\": the item cannot be found").arg(missing);
    // The text handed back and the one shown in the box must be the same, with the full path of
    // the source in it.
    EXPECT_EQ(copy.Errors(), QStringList{failure});
    EXPECT_EQ(title, QStringLiteral("Cannot complete the operation"));
    EXPECT_EQ(text, QStringLiteral("These items could not be processed:"));
    EXPECT_EQ(details, failure);
}

} // namespace
