#include "explorer/FileListMime.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(FileListMime, WritesTheFormsFileManagersReadAndReadsThemBack)
{
    const QStringList paths = {QStringLiteral("/data/Scans/Picture"), QStringLiteral("/data/Scans/二 号 #1.jpg")};
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut);
        std::unique_ptr<QMimeData> data(explorer::MakeFileListMimeData(paths, cut));
        // GNOME's Files, Nemo, Caja and Thunar read this one, with "copy" or "cut" first.
        EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")),
                  QByteArray(cut ? "cut" : "copy") +
                      "\nfile:///data/Scans/Picture\nfile:///data/Scans/%E4%BA%8C%20%E5%8F%B7%20%231.jpg");
        EXPECT_EQ(data->data(QStringLiteral("text/uri-list")),
                  "file:///data/Scans/Picture\r\nfile:///data/Scans/%E4%BA%8C%20%E5%8F%B7%20%231.jpg\r\n");
        EXPECT_EQ(data->data(QStringLiteral("application/x-kde-cutselection")), cut ? "1" : "0");

        const explorer::FileList back = explorer::ReadFileList(data.get());
        EXPECT_EQ(back.paths, paths);
        EXPECT_EQ(back.cut, cut);
    }
}

TEST(FileListMime, TakesOnlyLocalAbsolutePathsFromOutside)
{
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
        EXPECT_EQ(explorer::HasFileList(&data), !row.paths.isEmpty());
    }
    // KDE's Dolphin marks a cut with its own format beside the address list.
    QMimeData kde;
    kde.setUrls({QUrl::fromLocalFile(QStringLiteral("/a/b.jpg"))});
    kde.setData(QStringLiteral("application/x-kde-cutselection"), "1");
    EXPECT_TRUE(explorer::ReadFileList(&kde).cut);
}

TEST(FileListMime, ADropMovesWhenAskedForAMoveOrWithShift)
{
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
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
