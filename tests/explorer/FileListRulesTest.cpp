#include "explorer/FileListRules.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using explorer::SortState;

struct File
{
    const char *name;
    int64_t size;
    int64_t modifiedMs;
};

std::vector<std::string> Sorted(std::vector<File> files, const SortState &state)
{
    std::stable_sort(files.begin(), files.end(), [&](const File &a, const File &b) {
        return explorer::ListsBefore({a.size, a.modifiedMs}, {b.size, b.modifiedMs}, state);
    });
    std::vector<std::string> names;
    for (const File &f : files)
        names.push_back(f.name);
    return names;
}

TEST(FileListRules, HeaderClicksCycleTheOrders)
{
    const struct
    {
        const char *clicks; // s = size header, d = date header
        SortState state;
    } rows[] = {
        {"", {1, 0}},
        {"s", {0, 2}},     // largest first
        {"ss", {0, 1}},    // then smallest first
        {"sss", {0, 2}},
        {"ssd", {2, 0}},   // date after size: oldest first
        {"d", {2, 0}},     // from newest first, the first date click shows the oldest first
        {"dd", {1, 0}},
        {"dds", {0, 2}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.clicks);
        SortState state;
        for (const char *c = row.clicks; *c; ++c)
            state = *c == 's' ? explorer::ClickSizeHeader(state) : explorer::ClickDateHeader(state);
        EXPECT_EQ(state, row.state);
    }
}

TEST(FileListRules, OrdersByDateOrSizeAndTiesKeepTheListingOrder)
{
    // Three pictures saved a second apart, two of them the same size, and two files
    // written in the same millisecond.
    const std::vector<File> files = {
        {"a.jpg", 500, 1000}, {"b.jpg", 300, 3000}, {"c.jpg", 500, 2000}, {"d.jpg", 100, 2000},
    };
    const struct
    {
        SortState state;
        std::vector<std::string> order;
    } rows[] = {
        {{1, 0}, {"b.jpg", "c.jpg", "d.jpg", "a.jpg"}}, // newest first; c and d tie
        {{2, 0}, {"a.jpg", "c.jpg", "d.jpg", "b.jpg"}},
        {{0, 1}, {"d.jpg", "b.jpg", "a.jpg", "c.jpg"}}, // smallest first; a and c tie
        {{0, 2}, {"a.jpg", "c.jpg", "b.jpg", "d.jpg"}},
        {{0, 0}, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}}, // no order: as listed
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.state.dateOrder << "/" << row.state.sizeOrder);
        EXPECT_EQ(Sorted(files, row.state), row.order);
        // A strict order: no file lists before itself, and a tie lists neither first.
        EXPECT_FALSE(explorer::ListsBefore({500, 1000}, {500, 1000}, row.state));
    }
}

TEST(FileListRules, SizesInWholeKilobytesAndFilesOver4GbKeepTheirSize)
{
    const struct
    {
        int64_t size;
        const char *text;
    } rows[] = {
        {0, "0KB"}, {1023, "0KB"}, {1024, "1KB"}, {2'500'000, "2441KB"},
        {5'000'000'000, "4882812KB"}, // the whole size, not its low 32 bits
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.size);
        EXPECT_EQ(explorer::SizeText(row.size), QString::fromLatin1(row.text));
    }
    // A 5 GB file is larger than a 1 GB one.
    EXPECT_TRUE(explorer::ListsBefore({5'000'000'000, 0}, {1'000'000'000, 0}, SortState{0, 2}));
}

TEST(FileListRules, DateTextIsLocalTimeToTheMinute)
{
    const QDateTime time(QDate(2024, 3, 7), QTime(9, 5, 59, 999), Qt::LocalTime);
    EXPECT_EQ(explorer::DateText(time), QStringLiteral("2024-03-07 09:05"));
    EXPECT_EQ(explorer::DateText(time.toUTC()), QStringLiteral("2024-03-07 09:05"));
}

TEST(FileListRules, TheSeparatorKeepsBothPanesOnScreen)
{
    const int ch = 600;
    const struct
    {
        int pane, distance, expected;
    } rows[] = {
        {160, 50, 110},     // 50 pixels down shrinks the pane
        {160, -50, 210},
        {160, 0, 160},
        {160, -1000, 594},  // above the top: at most ch - 6
        {160, 1000, 6},     // below the bottom: at least 6
        {160, -434, 594}, {160, -435, 594}, {160, 154, 6}, {160, 155, 6},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.pane << " by " << row.distance);
        EXPECT_EQ(explorer::DraggedPaneHeight(row.pane, row.distance, ch), row.expected);
    }
}

TEST(FileListRules, LayoutPutsTheSeparatorBetweenListAndPane)
{
    const struct
    {
        int cw, ch, pane;
        QRect list, separator, paneRect;
    } rows[] = {
        {800, 600, 160, {0, 0, 800, 434}, {0, 434, 800, 6}, {0, 440, 800, 160}},
        {800, 600, 594, {0, 0, 800, 0}, {0, 0, 800, 6}, {0, 6, 800, 594}},   // expanded
        {800, 100, 160, {0, 0, 800, 0}, {0, 0, 800, 6}, {0, 6, 800, 94}},    // view smaller than the pane
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.ch << " " << row.pane);
        const explorer::ExplorerLayout layout = explorer::LayoutExplorer(row.cw, row.ch, row.pane);
        EXPECT_EQ(layout.list, row.list);
        EXPECT_EQ(layout.separator, row.separator);
        EXPECT_EQ(layout.pane, row.paneRect);
    }
}

} // namespace
