#pragma once

#include "core/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// JPEG through libjpeg-turbo.
//
// Decoding gives Grey8 for grey files and Rgb888 for everything else (CMYK and YCCK
// converted, Adobe's inverted CMYK included); progressive files are read whole. The JFIF
// density becomes the DPI (dots per cm converted; none means 96). Errors never leave the
// process: libjpeg reports through our handler, which jumps back here. A file cut short
// (a camera or a copy interrupted) gives what it holds, as picture viewers show it: the
// rows its data never reached are mid grey (128 in every channel), and a progressive
// file shows the scans that arrived. It needs its headers up to the first scan; a file
// that ends before them fails. Corrupt but complete data is decoded as libjpeg sees
// fit. Oversized pictures and progressive files with an absurd number of scans are
// refused before they cost time or memory.
// Frames without Huffman tables (as many USB cameras send their MJPEG frames) decode
// with the standard tables.
//
// Encoding reads the picture's rows in place (Rgb888, Argb32 and grey need no copy) and
// hands the bytes to a sink chunk by chunk as they are produced (or appends them to a
// byte buffer); grey pictures become one-component JPEGs. A sink that returns false
// ends the encode with failure. Plain functions, safe from any thread.
namespace core {

// A large single-scan picture is decoded by `threads` threads (the calling thread and
// one more) when that is 2 or more, with the same result as one thread gives.
bool DecodeJpeg(const uint8_t *data, size_t size, PixelBuffer &out, int threads = 2);
// The same picture as DecodeJpeg followed by the grey conversion (GreyOf), but a colour
// file is converted band by band as it is decoded, so the colour picture is never held
// whole. CMYK files come back in colour; the caller converts those.
bool DecodeJpegGrey(const uint8_t *data, size_t size, PixelBuffer &out, int threads = 2);

// Camera frames. The size stored in the header, without decoding.
bool ReadJpegSize(const uint8_t *data, size_t size, int &width, int &height);
// Where a frame decoder writes its rows: called once with the output size; returns the
// first row and sets the distance between rows, or returns null to give up.
using RowTarget = std::function<uint8_t *(int width, int height, size_t &stride)>;
// Decodes to RGB at 1/denom of the stored size (denom 1, 2, 4 or 8, sizes rounded up)
// with the decoder's own scaling, which is much cheaper than a full decode followed by
// a resize. Pictures whose stored size has more than maxPixels pixels are refused. A
// frame cut short is decoded as far as it goes, as a stream of frames wants it.
bool DecodeJpegRgbScaled(const uint8_t *data, size_t size, int denom, int64_t maxPixels, const RowTarget &target);

using ByteSink = std::function<bool(const uint8_t *data, size_t size)>;
bool EncodeJpeg(const PixelView &image, int dpiX, int dpiY, int quality, std::vector<uint8_t> &out);
bool EncodeJpeg(const PixelView &image, int dpiX, int dpiY, int quality, const ByteSink &sink);

} // namespace core
