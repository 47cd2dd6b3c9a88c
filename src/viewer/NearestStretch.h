#pragma once

#include <QImage>
#include <QRect>

namespace preview {

// The part of `source` stretched into `target` without smoothing that lies inside
// `clip`: target column x (counted from target's left edge) shows source column
// floor((x + 0.5) * source width / target width), the pixel under its centre, and rows
// likewise. Only the visible pixels are computed, so a picture zoomed far beyond the
// view costs no more than the view. The result belongs at (target & clip).topLeft(); it
// is RGB32, or ARGB32 when the source has alpha. Null when nothing is visible. Takes
// the four formats a Picture holds (others are converted first). Any thread.
QImage StretchNearest(const QImage &source, const QRect &target, const QRect &clip);

} // namespace preview
