#pragma once

#include "CodecSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// PNG through libpng.
//
// Decoding: palette files stay Indexed8 (transparency kept in the colour table), grey
// becomes Grayscale8, colour RGB888, and anything with alpha (an alpha channel or a
// tRNS colour) ARGB32; 16-bit samples are scaled to 8 and small bit depths expanded.
// pHYs in pixels per metre becomes the DPI; none means 96. The whole file must be there,
// up to its end chunk.
//
// Encoding: 8-bit grey, palette (with tRNS when the palette has alpha), RGB or RGBA, with
// pHYs. Errors jump back out of libpng to here and yield false. Plain functions, safe
// from any thread.
namespace imagekit {

bool DecodePng(const uint8_t *data, size_t size, DecodedPicture &out);
bool EncodePng(const QImage &image, int dpiX, int dpiY, std::vector<uint8_t> &out);

} // namespace imagekit
