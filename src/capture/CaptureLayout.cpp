/*
 * Computes the capture window's geometry from rectangles alone, without touching a widget: the
 * split of the inner area into three parts, and the window's first place on the work area.
 */
#include "CaptureLayout.h"

CaptureLayout ComputeCaptureLayout(const QRect &inner, bool fullScreen)
{
    // Edges as the layout rules give them: right and bottom exclusive.
    const int l = inner.left(), t = inner.top(), r = inner.right() + 1, b = inner.bottom() + 1;
    const int w = r - l, h = b - t;
    CaptureLayout layout;
    if (fullScreen) {
        layout.preview = QRect(l, t, r, h);
        return layout;
    }
    // An inner area 1000 wide from x 0 gives a preview of 420, a strip of 180 and the panel at
    // 600.
    int p = w - kCaptureSideWidth;
    if (p < 0)
        p = kCaptureNarrowPreviewWidth;
    layout.preview = QRect(l, t, p, h);
    layout.thumbnails = QRect(p, t, w - p - kCapturePanelWidth, h);
    layout.panel = QRect(w - kCapturePanelWidth, t, kCapturePanelWidth, h);
    return layout;
}

QRect InitialCaptureWindowRect(const QRect &workArea)
{
    const int W = workArea.width(), H = workArea.height();
    // A work area 1920 wide gives left 192 and right 1728, so a width of 1536.
    const int left = int(0.2f * 0.5f * float(W));
    const int top = int(0.2f * 0.5f * float(H));
    const int right = int(1.8f * 0.5f * float(W));
    const int bottom = int(1.8f * 0.5f * float(H));
    return QRect(left, top, right - left, bottom - top).translated(workArea.topLeft());
}
