#pragma once

#include "core/ImageType.h"
#include "core/PictureOrientation.h"
#include "core/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Picture files by type: one entry for decoding and one for encoding any of the four
// formats, and the reading of a whole picture file. Plain functions, safe from any
// thread.
namespace core {

// What a decoder gives: the picture as it is meant to be seen, a JPEG's EXIF
// orientation applied to its pixels (what every reader of the program shows and
// reads), or the pixels as the file stores them (for a caller that carries the file's
// own bytes on, such as the PDF library embedding a JPEG as it is).
enum class PixelOrder { Upright, AsStored };

// Decodes with the codec of `type`; ImageType::None detects the format from the
// content. A named type whose decoder fails does not fall back to another one. With
// `grey`, a colour JPEG is turned grey as it is decoded (DecodeJpegGrey); other files
// come back as they are. A JPEG whose orientation cannot be applied for want of memory
// fails rather than come back turned.
bool DecodePicture(const uint8_t *data, size_t size, ImageType type, PixelBuffer &out, bool grey = false,
                   PixelOrder order = PixelOrder::Upright);

// Reads the file at `path` whole and decodes it as DecodePicture does. Only a regular
// file is read: a folder, a FIFO (never waited on), a device or a socket fails at once,
// and so do files over 2 GiB. A file whose first bytes show no picture format, or
// another format than the one named, fails after a read of its first 64 bytes, before
// any room is made for the rest of it; so does a PNG or BMP file whose header, in those
// bytes, is missing or gives a size beyond the decode limits.
bool LoadPictureFile(const std::string &path, ImageType type, PixelBuffer &out, bool grey = false,
                     PixelOrder order = PixelOrder::Upright);

// Why the picture file at path will not be decoded, judged from its header alone before
// any decoder is asked: a size beyond the decode limits (DimensionsProblem), as a short
// phrase. Empty when the header shows nothing against it, or cannot be read (the
// decoders then judge the file as they read it).
std::string PictureFileProblem(const std::string &path);

// Encodes with the codec of `type` (quality is used by JPEG only). False for None.
bool EncodePicture(const PixelView &image, ImageType type, int dpiX, int dpiY, int quality, std::vector<uint8_t> &out);

} // namespace core
