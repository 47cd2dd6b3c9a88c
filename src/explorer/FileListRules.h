#pragma once

#include <QDateTime>
#include <QRect>
#include <QString>

#include <cstdint>

// The rules behind the file list and the explorer view that need no window: the sort
// orders and what a header click does to them, the size and date texts, and where the
// list, the separator and the property pane go.
namespace explorer {

// How the file list is sorted. Shared by every list of the process.
struct SortState
{
    int dateOrder = 1; // 1 newest first, 2 oldest first, 0 not by date
    int sizeOrder = 0; // 1 smallest first, 2 largest first, 0 not by size

    friend bool operator==(const SortState &, const SortState &) = default;
};

// "大小": by size, the largest first on the first click, each further click reverses.
SortState ClickSizeHeader(SortState state);
// "日期": by date, reversing (the first click after the start shows the oldest first).
SortState ClickDateHeader(SortState state);

// What the sort needs of a file.
struct SortFacts
{
    int64_t size = 0;
    int64_t modifiedMs = 0; // last write, milliseconds since the epoch
};

// True when a is to be listed before b. A strict order: files that tie (same time, same
// size, or a state that sorts by nothing) keep the order they were listed in, so the
// caller sorts stably.
bool ListsBefore(const SortFacts &a, const SortFacts &b, const SortState &state);

// "%dKB": the size divided by 1024, rounded down.
QString SizeText(int64_t size);
// "%04d-%02d-%02d %02d:%02d" of the time in local time.
QString DateText(const QDateTime &time);

// The separator bar between the list and the property pane is this high.
constexpr int kSeparatorHeight = 6;
// The property pane's height when the workspace is not expanded.
constexpr int kDefaultPropertyPaneHeight = 160;

// The property pane's height after the separator moved by distance (positive down) in a
// view of the given client height: at most clientHeight - 6, otherwise at least 6.
int DraggedPaneHeight(int paneHeight, int distance, int clientHeight);

// Where the three children of the explorer view go for a property pane height.
struct ExplorerLayout
{
    QRect list;
    QRect separator;
    QRect pane;
};
ExplorerLayout LayoutExplorer(int clientWidth, int clientHeight, int paneHeight);

} // namespace explorer
