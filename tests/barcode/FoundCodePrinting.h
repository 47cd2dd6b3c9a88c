#pragma once

#include "FoundCode.h"

#include <ostream>

// Lets GoogleTest show the codes a reader found in its messages: "type text @x,y".
inline void PrintTo(const FoundCode &code, std::ostream *out)
{
    *out << code.type << ' ' << code.text << " @" << code.x << ',' << code.y;
}
