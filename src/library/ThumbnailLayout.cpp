/*
 * Converts between cell indices and pixels of the strip, and turns wheel and scroll bar input into
 * scroll steps and positions. CellAt inverts CellSquare with the same margins and pitch, so they
 * must change together. Only WheelLines keeps state between calls.
 */
#include "ThumbnailLayout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace thumbnails {

QRect CellSquare(int index, int scrollPos)
{
    return QRect(kLeftMargin, kTopMargin + kCellPitch * index - scrollPos, kThumbnailSize, kThumbnailSize);
}

QPoint LabelOrigin(int index, int scrollPos)
{
    const QRect square = CellSquare(index, scrollPos);
    return QPoint(square.left(), square.top() + kThumbnailSize);
}

int CellAt(const QPoint &point, int count, int scrollPos)
{
    if (point.x() < kLeftMargin || point.x() >= kLeftMargin + kThumbnailSize)
        return -1;
    // Squares do not overlap: only the cell whose pitch holds the point can be hit.
    const int offset = point.y() - kTopMargin + scrollPos;
    // Integer division truncates towards zero, so without this test an offset of -5 would give
    // index 0 and count as a hit on the first cell.
    if (offset < 0)
        return -1;
    const int index = offset / kCellPitch;
    if (index >= count || offset % kCellPitch >= kThumbnailSize)
        return -1;
    return index;
}

int ScrollLimit(int count, int clientHeight)
{
    const int64_t needed = int64_t(kCellPitch) * std::max(count, 0) - clientHeight;
    return int(std::clamp<int64_t>(needed, 0, std::numeric_limits<int>::max()));
}

int ScrollTarget(CCommonWnd::ScrollRequest request, int pos, int minimum, int maximum, int trackPosition)
{
    return CCommonWnd::ScrollTarget(request, pos, minimum, maximum, trackPosition, kLineStep);
}

QString CellName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

int WheelLines::Add(int angleDelta, int linesPerNotch)
{
    const int64_t scaled = int64_t(angleDelta) * std::max(linesPerNotch, 1);
    if ((scaled > 0 && m_pending < 0) || (scaled < 0 && m_pending > 0))
        m_pending = 0;
    const int64_t total = m_pending + scaled;
    const int64_t lines = total / kNotch;
    // The remainder keeps its sign: at 3 lines per notch a delta of 50 scales to 150, giving one
    // line and leaving 30.
    m_pending = int(total - lines * kNotch);
    return int(lines);
}

} // namespace thumbnails
