#pragma once

#include "core/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Our own BMP reader and writer (no image library involved).
//
// Reads 1, 4 and 8 bit palette files (uncompressed, RLE8, RLE4) into Indexed8; 16 bit
// (5-5-5 or bit fields) and 24 bit into Rgb888; 32 bit into Rgb888, or Argb32 when the
// file carries alpha. Core, info and V2..V5 headers, bottom-up and top-down rows. Every
// field is checked against the buffer: a short, inconsistent or oversized file fails.
//
// Writes 24-bit BGR, or 8 bits with a palette for grey and palette pictures (grey gets
// the 256-entry grey ramp), bottom-up, rows padded to 4 bytes, resolution in pixels per
// metre. Plain functions, safe from any thread.
namespace core {

bool DecodeBmp(const uint8_t *data, size_t size, PixelBuffer &out);
bool EncodeBmp(const PixelView &image, int dpiX, int dpiY, std::vector<uint8_t> &out);

} // namespace core
