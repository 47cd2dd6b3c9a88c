#pragma once

#include "FoundCode.h"
#include "GreyView.h"

#include <vector>

// Reads the linear symbologies (EAN-8, EAN-13, UPC-A, UPC-E, ITF, Code 39, Code 93,
// Code 128, Codabar, DataBar, DataBar Expanded) with zbar, which finds any number of
// them in one scan, and names them with ZXing-cpp's format names so that the library
// speaks one vocabulary. Stateless; safe to call from several threads at once.
class LinearCodeReader
{
public:
    static std::vector<FoundCode> Read(const GreyView &view);
};
