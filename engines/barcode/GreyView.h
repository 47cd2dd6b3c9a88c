#pragma once

#include <cstddef>
#include <cstdint>

// A non-owning view of 8-bit grey pixels, top row first, rows `stride` bytes apart.
struct GreyView
{
    const uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// True when every pixel is 0 or 255, as in the black-and-white copies the program
// hands over after its first pass. Stops at the first grey pixel, which in a grey
// picture comes within the first row.
inline bool IsBlackAndWhite(const GreyView &view)
{
    for (int y = 0; y < view.height; ++y) {
        const uint8_t *row = view.pixels + static_cast<ptrdiff_t>(y) * view.stride;
        uint8_t grey = 0;
        // 0 and 255 both become 0 or 1 when one is added; every other value more.
        for (int x = 0; x < view.width; ++x)
            grey |= static_cast<uint8_t>(row[x] + 1) & 0xFE;
        if (grey)
            return false;
    }
    return true;
}
