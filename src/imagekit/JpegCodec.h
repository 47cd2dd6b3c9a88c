#pragma once

#include "CodecSupport.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// JPEG through libjpeg-turbo.
//
// Decoding gives Grayscale8 for grey files and RGB888 for everything else (CMYK and YCCK
// converted, Adobe's inverted CMYK included); progressive files are read whole. The JFIF
// density becomes the DPI (dots per cm converted; none means 96). Errors never leave the
// process: libjpeg reports through our handler, which jumps back here. A file that ends
// before its end marker fails (libjpeg alone would pad it with grey); corrupt but
// complete data is decoded as libjpeg sees fit. Oversized pictures and progressive
// files with an absurd number of scans are refused before they cost time or memory.
//
// Encoding reads the QImage rows in place (RGB888, ARGB32 and grey need no copy) and
// hands the bytes to a sink chunk by chunk as they are produced (or appends them to a
// byte buffer); grey pictures become one-component JPEGs. A sink that returns false
// ends the encode with failure. Plain functions, safe from any thread.
namespace imagekit {

bool DecodeJpeg(const uint8_t *data, size_t size, DecodedPicture &out);
// The same picture as DecodeJpeg followed by the kit's grey conversion (GreyOf), but a
// colour file is converted band by band as it is decoded, so the colour picture is
// never held whole. CMYK files come back in colour; the caller converts those.
bool DecodeJpegGrey(const uint8_t *data, size_t size, DecodedPicture &out);
using ByteSink = std::function<bool(const uint8_t *data, size_t size)>;

bool EncodeJpeg(const QImage &image, int dpiX, int dpiY, int quality, std::vector<uint8_t> &out);
bool EncodeJpeg(const QImage &image, int dpiX, int dpiY, int quality, const ByteSink &sink);

} // namespace imagekit
