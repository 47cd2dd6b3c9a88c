#pragma once

#include "core/PixelBuffer.h"

// Conversions between the pixel formats, for code that needs one particular format
// (the PDF writer's rows, text recognition's input, the preview). Each returns a new
// buffer, null when the memory is not there; the resolution is left at the default
// for the caller to set. Plain functions, safe from any thread.
namespace core {

// 8-bit grey, (306 R + 601 G + 117 B) >> 10; palette pictures go through their
// palette, alpha is dropped.
PixelBuffer ConvertToGrey(const PixelView &image);
// RGB888; grey pictures through the grey ramp, palette pictures through their palette
// (indexes past its end black), alpha dropped.
PixelBuffer ConvertToRgb(const PixelView &image);
// RGB888 with the alpha of an Argb32 picture laid over white:
// (c * a + 255 * (255 - a) + rounding) / 255, rounding 0 or 127.
PixelBuffer FlattenOnWhite(const PixelView &argb, int rounding);
// 8-bit grey, or a palette that is all grey.
bool IsGreyPicture(const PixelView &image);

} // namespace core
