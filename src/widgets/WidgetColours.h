#pragma once

#include <QColor>

// The colours of the program's look, shared by every custom window.
namespace colours {

inline constexpr QRgb kGradientLight = 0xffb4dcff;   // (180, 220, 255)
inline constexpr QRgb kGradientDark = 0xff5a6e7f;    // (90, 110, 127)
inline constexpr QRgb kHighlightBox = 0xffe6e6ff;    // (230, 230, 255): current tab, button fill
inline constexpr QRgb kButtonPressed = 0xff73737f;   // (115, 115, 127)
inline constexpr QRgb kGlow = 0x200080c0;            // (0, 128, 192) at alpha 32
inline constexpr QRgb kGlyphDark = 0xff333333;       // (51, 51, 51): window bar glyphs
inline constexpr QRgb kNoticeBackground = 0xffc8c8c8; // (200, 200, 200)

} // namespace colours
