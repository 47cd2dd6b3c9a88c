#pragma once

#include "core/PixelBuffer.h"

#include <cstddef>
#include <cstdint>

// How the stored pixels of a picture are to be turned to show it upright: the EXIF
// orientation a camera writes into a JPEG when it was held sideways or upside down
// (phones store the sensor's rows as they are and say so in the tag). Every reader of
// the program's pictures shows them upright; the file itself is never rewritten for it.
// Plain functions, safe from any thread.
namespace core {

// The eight values of the tag, named by what has to be done to the stored pixels.
enum class Orientation : uint8_t {
    Upright = 1,
    Mirrored = 2, // mirror left to right
    HalfTurn = 3, // turn 180 degrees
    MirroredHalfTurn = 4, // mirror top to bottom
    Transposed = 5, // mirror left to right, then a quarter turn anticlockwise
    QuarterRight = 6, // a quarter turn clockwise
    Transversed = 7, // mirror left to right, then a quarter turn clockwise
    QuarterLeft = 8, // a quarter turn anticlockwise
};

// True for the orientations that exchange width and height.
constexpr bool SwapsSides(Orientation orientation)
{
    return static_cast<int>(orientation) >= 5;
}

// The orientation an EXIF block gives: `exif` is the payload of an APP1 segment
// ("Exif\0\0" and the TIFF structure behind it). Upright when it holds no orientation, a
// value outside 1..8, or is malformed (offsets beyond the block, a wrong byte order mark).
Orientation ExifOrientation(const uint8_t *exif, size_t size);

// The orientation a JPEG file's bytes carry: the first Exif APP1 segment before the frame
// header; Upright for anything else (no JPEG, no tag, a damaged segment).
Orientation JpegOrientation(const uint8_t *data, size_t size);

// The picture turned and mirrored as the orientation says, its resolution following
// its sides; null when the memory is not there. Upright gives a copy.
PixelBuffer Oriented(const PixelView &stored, int dpiX, int dpiY, Orientation orientation);

// The affine map of PDF's image space (the unit square, its first stored row at the top)
// onto a box of width x height units with its lower-left corner at the origin, the
// picture showing upright in it: width and height are the upright picture's. The six
// numbers of a "cm" operator, a b c d e f.
struct PlacementMatrix
{
    double a, b, c, d, e, f;
};
PlacementMatrix UprightPlacement(Orientation orientation, double width, double height);

} // namespace core
