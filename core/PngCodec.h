#pragma once

#include "core/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// PNG through libpng.
//
// Decoding: palette files stay Indexed8 (transparency kept in the colour table), grey
// becomes Grey8, colour Rgb888, and anything with alpha (an alpha channel or a
// tRNS colour) Argb32; 16-bit samples are scaled to 8 and small bit depths expanded.
// pHYs in pixels per metre becomes the DPI; none means 96. The whole file must be there,
// up to its end chunk.
//
// Encoding: 8-bit grey, palette (with tRNS when the palette has alpha), RGB or RGBA, with
// pHYs. Errors jump back out of libpng to here and yield false. Plain functions, safe
// from any thread.
namespace core {

bool DecodePng(const uint8_t *data, size_t size, PixelBuffer &out);
bool EncodePng(const PixelView &image, int dpiX, int dpiY, std::vector<uint8_t> &out);

} // namespace core
