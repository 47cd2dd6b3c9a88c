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

std::string Read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Entries(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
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
