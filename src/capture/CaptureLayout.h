#pragma once

#include <QRect>

// Where the capture window puts its three parts inside its inner area: the preview on
// the left (handed to the engine as x, y, width, height), the thumbnail strip in the
// middle and the 400-pixel panel on the right. In full screen the preview takes
// everything and the strip and panel get an empty rectangle at (0, 0).
struct CaptureLayout
{
    QRect preview;
    QRect thumbnails;
    QRect panel;
};

inline constexpr int kCapturePanelWidth = 400;
// The strip and the panel together; a narrower window keeps a 100-pixel preview.
inline constexpr int kCaptureSideWidth = 580;
inline constexpr int kCaptureNarrowPreviewWidth = 100;

// inner: the framed dialog's inner area, right and bottom inclusive as QRect keeps them.
CaptureLayout ComputeCaptureLayout(const QRect &inner, bool fullScreen);

// The window's first place: from 0.1 to 0.9 of the work area's width and height
// (relative to the work area's origin, as the products of the factors with its size
// cut to integers), then moved onto the work area.
QRect InitialCaptureWindowRect(const QRect &workArea);
