#pragma once

#include <cstdint>

// A non-owning view of 8-bit grey pixels, top row first, rows `stride` bytes apart.
struct GreyView
{
    const uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};
