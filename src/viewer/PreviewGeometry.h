#pragma once

#include "widgets/CCommonWnd.h"

#include <QRect>
#include <QSize>

// The geometry of the picture preview (CSimpleView): where a picture is fitted, how the
// zoom index scales it, the scroll ranges of a zoomed picture and how scrolling and
// dragging move it. Rectangles follow the preview's convention: left and top inclusive,
// right and bottom one past the end (QRect's x, y, width and height), and every
// division truncates toward zero. Plain rules, no window: any thread.
namespace preview {

constexpr int kFittedZoom = 100; // the fitted size
constexpr int kMinZoom = 0;
constexpr int kMaxZoom = 200;
constexpr int kLineStep = 10; // one line on a scroll bar, in pixels

// A rectangle given as left, top, right, bottom.
constexpr QRect Box(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// The scale of zoom index z: 1.09 to the power z - 100, in single precision.
float ZoomScale(int zoomIndex);

// The picture fitted into the client area and centred, keeping its aspect: full width
// when the picture is relatively wider than the client, else full height. Empty for an
// empty picture or client.
QRect FitRect(QSize picture, QSize client);

// A zoomed picture laid out in a window: where it is drawn before any pan, and the
// scroll extents e (each bar's range is 0..e; 0 hides the bar).
struct ZoomLayout
{
    QRect display;
    int hExtent = 0;
    int vExtent = 0;
};

// The fitted rectangle scaled for the zoom index (each side truncated), centred in the
// client area. The client area is the window less the scroll bars the zoomed picture
// needs: `window` is the size without bars and `bars` the width of the vertical bar and
// the height of the horizontal one, so a bar that appears never hides the picture's
// edge. A side that is longer than its client side gets an extent of the difference.
ZoomLayout ZoomedLayout(const QRect &fitted, int zoomIndex, QSize window, QSize bars);

// How far the picture is moved from its centred place for scroll position pos in a
// range 0..extent: extent / 2 - pos, so the middle position means no move.
int PanOffset(int extent, int pos);

// The position a scroll bar request leads to from pos, within [minimum, maximum]: a
// line is 10 pixels, page requests and the end of a scroll do not move, the thumb goes
// where it is dragged, the ends go to the ends.
int ScrollTarget(CCommonWnd::ScrollRequest request, int pos, int minimum, int maximum, int trackPosition);

// The scroll position after a drag from `last` to `now` (one axis, mouse coordinates),
// within [0, maximum]: the picture follows the mouse.
int DragTarget(int pos, int last, int now, int maximum);

// Turns wheel angle deltas into zoom steps. A turn of one notch (120, what a classic
// wheel sends in one message) is one step, however large one message's delta is; the
// small deltas of high-resolution wheels and touchpads add up to a notch first, and the
// empty events that touchpads send at the start and end of a gesture are no turn.
class WheelSteps
{
public:
    static constexpr int kNotch = 120;

    // +1 (zoom in), -1 (zoom out) or 0 for one wheel event's vertical angle delta.
    int Add(int angleDelta);

private:
    int m_pending = 0;
};

} // namespace preview
