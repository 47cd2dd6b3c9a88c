/*
 * Exercises atomic writing on real files in fresh temporary folders and judges it from outside, by
 * what is on disk afterwards. A test sets up its folder, writes through core::WriteFileAtomically
 * or an AtomicFile object, then compares file contents through Read and the folder's listing
 * through Entries. The listing exposes a temporary file left behind, so the expected lists name
 * the whole folder.
 */
#include "core/AtomicFile.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A file that can't be opened reads as an empty string, so the tests compare against text that
// isn't empty. A link is followed to its target.
std::string Read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Hidden names and dangling links are listed too, so a leftover shows whatever it is called. A
// folder that can't be opened gives an empty list.
std::vector<std::string> Entries(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    // readdir() promises no order; sorted names can be compared with a written-out list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, ALinkAtTheTargetIsReplacedNeverFollowed)
{
    const std::string folder = testsupport::MakeTempFolder(QStringLiteral("atomic")).toStdString();
    const std::string victim = folder + "/victim";
    const std::string target = folder + "/card.txt";
    {
        std::ofstream(victim) << "untouched";
    }
    ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0);
    ASSERT_TRUE(core::WriteFileAtomically(target, "new content", 0600));
    EXPECT_EQ(Read(victim), "untouched");
    struct stat info
    {
    };
    // lstat() looks at the name itself. stat() would follow a surviving link and report the victim
    // as a regular file.
    ASSERT_EQ(::lstat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Read(target), "new content");
    EXPECT_EQ(Entries(folder), (std::vector<std::string> {"card.txt", "victim"}));
}

TEST(AtomicFile, NothingChangesWithoutCommit)
{
    const std::string folder = testsupport::MakeTempFolder(QStringLiteral("atomic")).toStdString();
    const std::string target = folder + "/out.pdf";
    {
        std::ofstream(target) << "old";
    }
    std::string error;
    {
        // The object dies at the end of this block without a commit, and its going has to take the
        // temporary file away again.
        core::AtomicFile file;
        ASSERT_TRUE(file.Create(target, error));
        std::fputs("half written", file.File());
        EXPECT_EQ(Entries(folder).size(), 2u) << "the temporary file lies beside the target";
    }
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Entries(folder), (std::vector<std::string> {"out.pdf"}));

    core::AtomicFile file;
    EXPECT_FALSE(file.Create(folder, error)) << "a folder is not replaced";
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(core::WriteFileAtomically(folder + "/absent/x.txt", "x"));
    EXPECT_EQ(Entries(folder), (std::vector<std::string> {"out.pdf"}));
}

} // namespace

TEST(AtomicFile, CommitWithoutReplacingTakesTheNextFreeName)
{
    const std::string folder = testsupport::MakeTempFolder(QStringLiteral("atomic")).toStdString();
    for (const char *name : {"/page-1.jpg", "/page-2.jpg", "/page-4.jpg", "/link-1.jpg"}) {
        if (std::string(name) == "/link-1.jpg")
            ASSERT_EQ(::symlink((folder + "/absent").c_str(), (folder + name).c_str()), 0); // a dangling link is taken too
        else
            std::ofstream(folder + name) << "kept";
    }
    struct Case {
        const char *first;
        int giveUpAfter; // names nextName offers before it gives up
        const char *written; // nullptr: nothing written
    };
    // The rows run in order in one folder: page-3.jpg, written by the first, is what the second
    // finds taken. The second is then offered page-2, page-3 and page-4, taken as well, and lands
    // on page-5.
    const Case cases[] = {
        {"page-1.jpg", 9, "page-3.jpg"},
        {"page-3.jpg", 9, "page-5.jpg"},
        {"link-1.jpg", 9, "link-2.jpg"},
        {"page-1.jpg", 1, nullptr},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.first);
        const std::string stem = std::string(row.first).substr(0, std::string(row.first).find('-'));
        int number = 1;
        int offered = 0;
        core::AtomicFile file;
        std::string error, written;
        ASSERT_TRUE(file.Create(folder + "/" + row.first, error));
        std::fputs("new", file.File());
        const bool ok = file.CommitWithoutReplacing(
            error,
            [&]() -> std::string {
                // An empty name ends the search. With giveUpAfter 1, page-2 is offered once, is
                // taken, and the next call gives up.
                if (offered++ >= row.giveUpAfter)
                    return {};
                return folder + "/" + stem + "-" + std::to_string(++number) + ".jpg";
            },
            written);
        if (row.written) {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(written, folder + "/" + row.written);
            EXPECT_EQ(Read(written), "new");
        } else {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(error.empty());
        }
    }
    for (const char *name : {"/page-1.jpg", "/page-2.jpg", "/page-4.jpg"})
        EXPECT_EQ(Read(folder + name), "kept");
    // No temporary file is left behind, whether the commit worked or not.
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"link-1.jpg", "link-2.jpg", "page-1.jpg", "page-2.jpg",
                                                          "page-3.jpg", "page-4.jpg", "page-5.jpg"}));
}
