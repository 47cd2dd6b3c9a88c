#include "FileListRules.h"

#include <algorithm>

namespace explorer {

SortState ClickSizeHeader(SortState state)
{
    state.dateOrder = 0;
    state.sizeOrder = state.sizeOrder == 2 ? 1 : 2;
    return state;
}

SortState ClickDateHeader(SortState state)
{
    state.sizeOrder = 0;
    state.dateOrder = state.dateOrder == 2 ? 1 : 2;
    return state;
}

bool ListsBefore(const SortFacts &a, const SortFacts &b, const SortState &state)
{
    // Times are compared as instants, not as local clock readings, so the hour that a
    // change from summer time repeats still sorts in the order the files were written.
    if (state.dateOrder == 1)
        return a.modifiedMs > b.modifiedMs;
    if (state.dateOrder == 2)
        return a.modifiedMs < b.modifiedMs;
    if (state.sizeOrder == 1)
        return a.size < b.size;
    if (state.sizeOrder == 2)
        return a.size > b.size;
    return false;
}

QString SizeText(int64_t size)
{
    return QStringLiteral("%1KB").arg(std::max<int64_t>(size, 0) / 1024);
}

QString DateText(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

int DraggedPaneHeight(int paneHeight, int distance, int clientHeight)
{
    const int height = paneHeight - distance;
    if (height > clientHeight - kSeparatorHeight)
        return clientHeight - kSeparatorHeight;
    if (height < kSeparatorHeight)
        return kSeparatorHeight;
    return height;
}

ExplorerLayout LayoutExplorer(int clientWidth, int clientHeight, int paneHeight)
{
    // A view smaller than the pane leaves the list no room rather than a negative height.
    const int listHeight = std::max(clientHeight - paneHeight - kSeparatorHeight, 0);
    const int separatorTop = listHeight;
    const int paneTop = separatorTop + kSeparatorHeight;
    return {QRect(0, 0, clientWidth, listHeight), QRect(0, separatorTop, clientWidth, kSeparatorHeight),
            QRect(0, paneTop, clientWidth, std::max(clientHeight - paneTop, 0))};
}

} // namespace explorer
