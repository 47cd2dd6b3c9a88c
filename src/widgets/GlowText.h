#pragma once

#include <QString>

class QPainter;
struct DrawStyle;

// White text with a soft blue-green glow: the text's outline in the style's face at an
// em size of `size` pixels, laid out from (x, y) as the top-left of its line without
// wrapping, is stroked seven times with translucent pens 1 to 7 pixels wide and then
// filled with opaque white. Anti-aliased. An empty text draws nothing.
void DrawGlowText(const DrawStyle &style, QPainter &painter, const QString &text, int x, int y, int size);
