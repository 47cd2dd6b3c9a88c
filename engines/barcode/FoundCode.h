#pragma once

#include <string>

// One code found by a reader of the barcode library: ZXing-cpp's format name, the
// content and the box the reader saw it in.
//
// `text` is the content as valid UTF-8 (for the library's zero-terminated texts);
// `bytes` is the whole content, NUL bytes included: the text in UTF-8 when the code
// holds text, the code's own bytes when it holds binary data.
struct FoundCode
{
    std::string type;
    std::string text;
    // Top-left corner of the box.
    int x = 0;
    int y = 0;
    std::string bytes;
    // Bottom-right corner of the box, exclusive.
    int right = 0;
    int bottom = 0;

    bool operator==(const FoundCode &) const = default;
};
