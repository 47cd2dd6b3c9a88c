#pragma once

#include "core/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// TIFF through libtiff, always from and to memory. libtiff is reached through
// libTervioTiff.so beside the program, loaded by the first TIFF; without it every TIFF
// fails, with the reason in the codec log.
//
// Decoding reads the first page only, through libtiff's RGBA interface (so every
// photometric, bit depth, compression, tiling and orientation libtiff knows works), and
// gives Grey8 for grey pages, Argb32 when the page has alpha, Rgb888 otherwise.
// XResolution/YResolution with ResolutionUnit (inch or centimetre) become the DPI; none
// means 96. libtiff's messages go to the codec log (CodecLog).
//
// Encoding writes one page of 8-bit grey (grey and grey-palette pictures) or RGB, with
// the resolution in dots per inch. Plain functions, safe from any thread.
namespace core {

enum class TiffCompression { None, Lzw, Deflate };

bool DecodeTiff(const uint8_t *data, size_t size, PixelBuffer &out);
bool EncodeTiff(const PixelView &image, int dpiX, int dpiY, std::vector<uint8_t> &out,
    TiffCompression compression = TiffCompression::Lzw);

} // namespace core
