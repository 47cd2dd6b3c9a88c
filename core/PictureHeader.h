#pragma once

#include "core/ImageType.h"
#include "core/PictureOrientation.h"

#include <optional>
#include <string>

namespace core {

// What the header of a picture file tells without decoding the picture: its format,
// size and, for JPEG, how the PDF library can embed it as it is. Used by the PDF
// library to open pictures and by the PDF writer to size pages.
struct PictureHeader
{
    ImageType type = ImageType::None;
    int width = 0;
    int height = 0;
    int components = 0;      // JPEG: 1 grey, 3 colour, 4 CMYK; 0 for the other formats
    bool adobeMarker = false;// JPEG with an Adobe APP14 segment (its CMYK is stored inverted)
    int bitsPerPixel = 0;    // as stored: bits per sample times samples per pixel (1, 4, 8, 24, ...)
    int pages = 1;           // TIFF: the pages (directories) the file holds, up to kMaxPages
    static constexpr int kMaxPages = 100000;

    // The largest width or height accepted.
    static constexpr int kMaxSide = 100000;

    // JPEG: the EXIF orientation; width and height above are the stored picture's.
    Orientation orientation = Orientation::Upright;
    // The size of the picture shown upright.
    int UprightWidth() const { return SwapsSides(orientation) ? height : width; }
    int UprightHeight() const { return SwapsSides(orientation) ? width : height; }

    // Reads the header of the file at path (a narrow path). The format named by
    // typeHint (None for none) is tried first, then the format the content shows. No value
    // when the file cannot be read or its header does not parse; a JPEG counts only
    // when a PDF can carry it as it is (8-bit baseline or progressive, 1, 3 or 4
    // components).
    static std::optional<PictureHeader> Read(const std::string &path, ImageType typeHint = ImageType::None);
    // The same on the first bytes of a file (for JPEG, as many as reach its frame header).
    static std::optional<PictureHeader> Parse(const unsigned char *data, size_t size, ImageType typeHint = ImageType::None);
};

} // namespace core
