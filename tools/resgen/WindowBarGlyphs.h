#pragma once

class QImage;

// The window bar glyphs: 16-pixel cells 22 pixels apart, each glyph in four variants
// (normal, pressed, unused, hover) -- dark grey (51, 51, 51) but the fourth, light grey.
// 132 (25 wide): restore at rows 2.., minimise at 90.., maximise at 178..;
// 3 (21 wide): close at rows 5...
void DrawFrameGlyphs(QImage &image); // resource 132
void DrawCloseGlyphs(QImage &image); // resource 3
