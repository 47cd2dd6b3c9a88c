/*
 * Checks how file lists are written to and read from the data that the clipboard and drags carry.
 * MakeFileListMimeData writes the same list in several formats, ReadFileList turns such data back
 * into paths and a cut flag, and HasFileList must agree with it on whether there is anything to
 * take. The remaining tests cover the two decisions of a drop target: whether a drag carries
 * files, which DraggedFiles remembers between events, and whether a drop copies or moves.
 */
#include "explorer/FileListMime.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(FileListMime, WritesTheFormsFileManagersReadAndReadsThemBack)
{
    // The second name holds the characters that need escaping: 二 becomes its UTF-8 bytes
    // %E4%BA%8C, a space becomes %20, and # becomes %23, since a bare # would start a URL fragment
    // and cut the name short.
    const QStringList paths = {QStringLiteral("/data/Scans/Picture"), QStringLiteral("/data/Scans/二 号 #1.jpg")};
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut);
        std::unique_ptr<QMimeData> data(explorer::MakeFileListMimeData(paths, cut));
        // GNOME's Files, Nemo, Caja and Thunar read this one, with "copy" or "cut" first.
        EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")),
                  QByteArray(cut ? "cut" : "copy") +
                      "\nfile:///data/Scans/Picture\nfile:///data/Scans/%E4%BA%8C%20%E5%8F%B7%20%231.jpg");
        // Here every address ends with CR LF, the last one too, while the form above puts a bare
        // LF between its lines and none at the end.
        EXPECT_EQ(data->data(QStringLiteral("text/uri-list")),
                  "file:///data/Scans/Picture\r\nfile:///data/Scans/%E4%BA%8C%20%E5%8F%B7%20%231.jpg\r\n");
        // The address list has no place for the cut flag, so it travels in a format of its own.
        EXPECT_EQ(data->data(QStringLiteral("application/x-kde-cutselection")), cut ? "1" : "0");

        const explorer::FileList back = explorer::ReadFileList(data.get());
        EXPECT_EQ(back.paths, paths);
        EXPECT_EQ(back.cut, cut);
    }
}

TEST(FileListMime, TakesOnlyLocalAbsolutePathsFromOutside)
{
    // The rows go from accepted to refused. A line feed at the end adds no empty path; /a/../etc/x
    // is cleaned to /etc/x, and /a/./b/ to /a/b. Comment lines and http or smb addresses are
    // skipped while their local neighbour is kept. The bare root, a relative address and plain
    // text give nothing.
    const struct
    {
        const char *format;
        QByteArray bytes;
        QStringList paths;
        bool cut;
    } rows[] = {
        {"x-special/gnome-copied-files", "cut\nfile:///a/b.jpg\n", {QStringLiteral("/a/b.jpg")}, true},
        {"x-special/gnome-copied-files", "copy\nfile:///a/../etc/x\nfile:///a/./b/\n",
         {QStringLiteral("/etc/x"), QStringLiteral("/a/b")}, false},
        {"text/uri-list", "# a comment\r\nfile:///a/b.jpg\r\nhttp://example.com/c.jpg\r\nsmb://host/d.jpg\r\n",
         {QStringLiteral("/a/b.jpg")}, false},
        {"text/uri-list", "file:///\r\nfile:relative.jpg\r\n", {}, false},
        {"text/plain", "/a/b.jpg", {}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.bytes.toStdString());
        QMimeData data;
        data.setData(QString::fromLatin1(row.format), row.bytes);
        const explorer::FileList list = explorer::ReadFileList(&data);
        EXPECT_EQ(list.paths, row.paths);
        EXPECT_EQ(list.cut, row.cut);
        // A list whose entries were all refused counts as no list, so HasFileList cannot go by the
        // format's presence alone.
        EXPECT_EQ(explorer::HasFileList(&data), !row.paths.isEmpty());
    }
    // KDE's Dolphin marks a cut with its own format beside the address list.
    QMimeData kde;
    // setUrls stores the addresses as text/uri-list, which says nothing of a cut; the flag must
    // come from the extra format.
    kde.setUrls({QUrl::fromLocalFile(QStringLiteral("/a/b.jpg"))});
    kde.setData(QStringLiteral("application/x-kde-cutselection"), "1");
    EXPECT_TRUE(explorer::ReadFileList(&kde).cut);
}

// A large selection from a file manager, some files offered twice: each once, in the
// order first given (drag speed with such a list: bench_drag_files).
TEST(FileListMime, ALargeListKeepsEachFileOnceInItsOrder)
{
    QStringList offered;
    QStringList expected;
    // Every seventh step repeats a name already given, as i / 2 is never above i: step 14 offers
    // 7.jpg again, and step 0 offers 0.jpg twice in a row. Only the first offer goes into the
    // expected list.
    for (int i = 0; i < 10000; ++i) {
        offered << QStringLiteral("/data/Scans/%1.jpg").arg(i);
        expected << offered.last();
        if (i % 7 == 0)
            offered << QStringLiteral("/data/Scans/%1.jpg").arg(i / 2);
    }
    // The first of these equals 0.jpg only once its path is cleaned, so duplicates have to be
    // compared after cleaning.
    offered << QStringLiteral("/data/Scans/../Scans/0.jpg") << QStringLiteral("/data/Scans/9999.jpg");
    for (const char *form : {"both", "text/uri-list"}) {
        SCOPED_TRACE(form);
        std::unique_ptr<QMimeData> data(explorer::MakeFileListMimeData(offered, true));
        // With this format gone the reader must fall back on the address list, and the cut flag
        // checked below has to come from the separate KDE format.
        if (QByteArray(form) == "text/uri-list")
            data->removeFormat(QStringLiteral("x-special/gnome-copied-files"));
        const explorer::FileList list = explorer::ReadFileList(data.get());
        EXPECT_EQ(list.paths, expected);
        EXPECT_TRUE(list.cut);
        EXPECT_TRUE(explorer::HasFileList(data.get()));
    }
}

// A drop target asked on every move of a drag reads the drag's data when it enters,
// and remembers the answer while it moves.
TEST(FileListMime, ADragIsReadWhenItEnters)
{
    QMimeData data;
    // A web address is no local file, so the answer on entering is no.
    data.setData(QStringLiteral("text/uri-list"), "http://example.com/a.jpg\r\n");
    explorer::DraggedFiles dragged;
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(1, 1), actions, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(dragged.Carried(&enter, QEvent::DragEnter));
    // The same data object now holds a local file. A move that read it again would answer yes.
    data.setData(QStringLiteral("text/uri-list"), "file:///a/b.jpg\r\n");
    QDragMoveEvent move(QPoint(2, 2), actions, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(dragged.Carried(&move, QEvent::DragMove)) << "remembered from the entering";
    EXPECT_TRUE(dragged.Carried(&enter, QEvent::DragEnter)) << "a new drag is read again";
    // The remembered answer is yes by now, so a no for this empty data shows that the memory
    // belongs to one data object.
    QMimeData other;
    QDragMoveEvent otherMove(QPoint(2, 2), actions, &other, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(dragged.Carried(&otherMove, QEvent::DragMove)) << "other data is read";
}

TEST(FileListMime, ADropMovesWhenAskedForAMoveOrWithShift)
{
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // Shift turns a copy into a move only where the source offers one: with all three actions it
    // gives a move, with copy alone it stays a copy. A proposed link becomes a copy if that is
    // possible, and is ignored when linking is all that is offered.
    const struct
    {
        Qt::DropActions possible;
        Qt::DropAction proposed;
        Qt::KeyboardModifiers modifiers;
        Qt::DropAction chosen;
    } rows[] = {
        {all, Qt::CopyAction, Qt::NoModifier, Qt::CopyAction},
        {all, Qt::MoveAction, Qt::NoModifier, Qt::MoveAction},
        {all, Qt::CopyAction, Qt::ShiftModifier, Qt::MoveAction},
        {all, Qt::LinkAction, Qt::NoModifier, Qt::CopyAction},
        {Qt::CopyAction, Qt::CopyAction, Qt::ShiftModifier, Qt::CopyAction},
        {Qt::MoveAction, Qt::MoveAction, Qt::NoModifier, Qt::MoveAction},
        {Qt::LinkAction, Qt::LinkAction, Qt::NoModifier, Qt::IgnoreAction},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.possible) << " " << int(row.proposed) << " " << int(row.modifiers));
        EXPECT_EQ(explorer::ChosenDropAction(row.possible, row.proposed, row.modifiers), row.chosen);
    }
}

} // namespace
