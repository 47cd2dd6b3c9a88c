/*
 * Pure arithmetic for showing a picture. FitRect gives the fitted rectangle, ZoomedLayout scales
 * it by ZoomScale and finds the scroll extents, and PanOffset turns a scroll position within an
 * extent into a shift. ScrollTarget and DragTarget compute new positions, and only WheelSteps
 * keeps state between calls.
 */
#include "PreviewGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace preview {

float ZoomScale(int zoomIndex)
{
    return static_cast<float>(std::pow(1.09, zoomIndex - kFittedZoom));
}

QRect FitRect(QSize picture, QSize client)
{
    const int w = picture.width();
    const int h = picture.height();
    const int cw = client.width();
    const int ch = client.height();
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0)
        return {};
    const float pictureAspect = static_cast<float>(w) / static_cast<float>(h);
    const float clientAspect = static_cast<float>(cw) / static_cast<float>(ch);
    // A 4000x3000 picture in an 800x800 client has aspect 1.33 against 1, so d = 800 * 3000 / 4000
    // = 600 and the box runs from 100 to 700 vertically. The product is 64-bit because client side
    // times picture side can exceed an int.
    if (pictureAspect > clientAspect) {
        // Relatively wider: the full width, centred vertically.
        const int d = static_cast<int>(int64_t(cw) * h / w);
        return Box(0, (ch - d) / 2, cw, (ch + d) / 2);
    }
    const int d = static_cast<int>(int64_t(ch) * w / h);
    return Box((cw - d) / 2, 0, (cw + d) / 2, ch);
}

ZoomLayout ZoomedLayout(const QRect &fitted, int zoomIndex, QSize window, QSize bars)
{
    const float scale = ZoomScale(zoomIndex);
    const int dw = static_cast<int>(static_cast<float>(fitted.width()) * scale);
    const int dh = static_cast<int>(static_cast<float>(fitted.height()) * scale);
    ZoomLayout layout;
    bool hBar = false;
    bool vBar = false;
    // A bar takes room from the other direction, which may then need its bar too; bars
    // are only ever added, so this settles within three rounds.
    for (int round = 0; round < 3; ++round) {
        // Continuing with 16-pixel bars, an 800x600 window and an 810x590 picture: the horizontal
        // bar leaves 584 rows, so the vertical bar follows; the last round then has cw = 784 and
        // hExtent = 26.
        const int cw = window.width() - (vBar ? bars.width() : 0);
        const int ch = window.height() - (hBar ? bars.height() : 0);
        layout.display = Box((cw - dw) / 2, (ch - dh) / 2, (cw + dw) / 2, (ch + dh) / 2);
        // Measured on the box, not on dw: truncation can make it a pixel narrower, so dw = 101 in
        // cw = 100 gives width 100 and no bar.
        layout.hExtent = std::max(0, layout.display.width() - cw);
        layout.vExtent = std::max(0, layout.display.height() - ch);
        const bool needH = layout.hExtent > 0;
        const bool needV = layout.vExtent > 0;
        if (needH == hBar && needV == vBar)
            break;
        hBar = hBar || needH;
        vBar = vBar || needV;
    }
    return layout;
}

int PanOffset(int extent, int pos)
{
    return extent / 2 - pos;
}

int ScrollTarget(CCommonWnd::ScrollRequest request, int pos, int minimum, int maximum, int trackPosition)
{
    return CCommonWnd::ScrollTarget(request, pos, minimum, maximum, trackPosition, kLineStep);
}

int DragTarget(int pos, int last, int now, int maximum)
{
    // Moving the mouse from 300 to 280 adds 20 to the position. The inner max keeps clamp's bounds
    // in order when maximum is negative.
    return std::clamp(pos + (last - now), 0, std::max(0, maximum));
}

int WheelSteps::Add(int angleDelta)
{
    if (angleDelta == 0)
        return 0;
    // A turn the other way starts afresh.
    if (m_pending != 0 && (angleDelta > 0) != (m_pending > 0))
        m_pending = 0;
    m_pending += angleDelta;
    if (std::abs(m_pending) < kNotch)
        return 0;
    const int step = m_pending > 0 ? 1 : -1;
    // The surplus is dropped, not carried: 50 + 50 + 50 gives one step and starts again from 0.
    m_pending = 0;
    return step;
}

} // namespace preview
