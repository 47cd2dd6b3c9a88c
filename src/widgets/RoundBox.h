#pragma once

#include <QColor>

class QPainter;
class QPainterPath;
struct DrawStyle;

// The outline of a box with rounded corners: the union of the two cross rectangles
// and four quarter pies of (2 rx + 2) x (2 ry + 2) at the corners, rx and ry being
// the style's corner radii. Empty for a box without width or height.
QPainterPath RoundBoxPath(const DrawStyle &style, int x, int y, int width, int height);

// Fills that box once with a solid colour (alpha honoured), without anti-aliasing so
// the edges stay crisp at small radii.
void FillRoundBox(QPainter &painter, const DrawStyle &style, const QColor &colour, int x, int y, int width, int height);
