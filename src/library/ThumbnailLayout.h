#pragma once

#include "widgets/CCommonWnd.h"

#include <QPoint>
#include <QRect>
#include <QString>

// Where the thumbnail strip puts its cells and how its scroll position moves. One
// column of cells, newest at the top; cell i's square starts at (10, 10 + 148 i - s)
// for the vertical scroll position s. Plain rules, no window: any thread.
namespace thumbnails {

constexpr int kThumbnailSize = 128; // every thumbnail is this square, width and height scaled apart
constexpr int kLeftMargin = 10;
constexpr int kTopMargin = 10;
constexpr int kCellPitch = 148; // square plus the 20 pixels that hold the label and the gap
constexpr int kLineStep = 10; // one line up or down on the scroll bar

// The thumbnail square of cell index, which is also where a click hits it.
QRect CellSquare(int index, int scrollPos);
// Top-left corner of the cell's label: right under its square.
QPoint LabelOrigin(int index, int scrollPos);
// The cell whose square holds point, or -1 (the gaps and the labels belong to none).
int CellAt(const QPoint &point, int count, int scrollPos);
// Largest scroll position: what the cells need beyond the client height, at least 0.
int ScrollLimit(int count, int clientHeight);
// The position a scroll bar request leads to from pos, within [minimum, maximum].
// Page requests and the end of a scroll do not move; the thumb goes where it was
// dragged.
int ScrollTarget(CCommonWnd::ScrollRequest request, int pos, int minimum, int maximum, int trackPosition);
// The name shown under a thumbnail: the path after its last "/", or the whole path.
QString CellName(const QString &path);

// Turns the vertical wheel's angle deltas into scroll lines: a notch (120) of the
// wheel is `linesPerNotch` lines, and the finer steps of smooth wheels and touchpads
// add up to notches instead of each scrolling a line of its own. Positive lines are
// up, towards the top of the strip.
class WheelLines
{
public:
    static constexpr int kNotch = 120;

    // The whole lines this delta completes; the rest is kept for the next one. A turn
    // the other way starts afresh.
    int Add(int angleDelta, int linesPerNotch);

private:
    int m_pending = 0; // in units of a notch / linesPerNotch
};

} // namespace thumbnails
