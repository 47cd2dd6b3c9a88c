#pragma once

#include "FoundCode.h"

#include <ZXing/Quadrilateral.h>

#include <algorithm>

// Sets the code's box to the one around the corners ZXing-cpp found it at, moved by the
// offset of the part of the picture that was searched, and kept inside the picture's
// top-left edge.
inline void PlaceAround(FoundCode &code, const ZXing::QuadrilateralI &position, int offsetX = 0, int offsetY = 0)
{
    int left = position[0].x, top = position[0].y, right = left, bottom = top;
    for (const ZXing::PointI &point : position) {
        left = std::min(left, point.x);
        top = std::min(top, point.y);
        right = std::max(right, point.x);
        bottom = std::max(bottom, point.y);
    }
    code.x = std::max(left, 0) + offsetX;
    code.y = std::max(top, 0) + offsetY;
    code.right = std::max(right + 1 + offsetX, code.x);
    code.bottom = std::max(bottom + 1 + offsetY, code.y);
}
