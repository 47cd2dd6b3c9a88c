#pragma once

#include <QColor>
#include <QRect>

#include <vector>

class QPainter;
struct DrawStyle;

// The colour of each pixel line of a gradient band by band: the first band has the
// colour `from`; after each band of `step` lines every channel c moves towards its
// value t in `to` by step * ((r / 2 + t - c) / r), r being the lines still to fill,
// with divisions truncating towards zero. Channels therefore stop just short of `to`
// and a falling channel lags behind a rising one; the look depends on these exact
// values. A step below 1 counts as 1. Returns `length` colours (none when length <= 0).
std::vector<QRgb> GradientLineColours(QRgb from, QRgb to, int length, int step);

// Vertical gradient over the rectangle, in bands of style.step rows, from `top` at the
// top to (nearly) `bottom` at the bottom. Nothing is drawn when the rectangle has no
// width or height.
void FillVerticalGradient(QPainter &painter, const QRect &rect, const DrawStyle &style, QRgb top, QRgb bottom);

// Light to dark in the upper half and dark back to light in the lower half, split at
// row (top + bottom) / 2: the look of every bar.
void FillGlassGradient(QPainter &painter, const QRect &rect, const DrawStyle &style);

// Bands of style.step columns from the dark colour at the left to the light colour at
// the right.
void FillHorizontalGradient(QPainter &painter, const QRect &rect, const DrawStyle &style);
