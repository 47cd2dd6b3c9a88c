#pragma once

#include <string>

// One code found by a reader of the barcode library: ZXing-cpp's format name, the
// content in UTF-8 and the top-left corner of its bounding box.
struct FoundCode
{
    std::string type;
    std::string text;
    int x = 0;
    int y = 0;

    bool operator==(const FoundCode &) const = default;
};
