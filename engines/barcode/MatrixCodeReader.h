#pragma once

#include "FoundCode.h"
#include "GreyView.h"

#include <vector>

// Reads the two-dimensional symbologies (QR Code, Micro QR, Data Matrix, PDF417,
// Aztec, MaxiCode) with ZXing-cpp; the data of Aztec codes is decoded by AztecReader,
// wherever ZXing-cpp's own search would read them. Linear symbologies are left to
// LinearCodeReader and CheckedLinearReader:
// ZXing-cpp 1.4.0 as built by Debian keeps its assertions and aborts the process
// while it merges linear results found on several scan lines (Result::operator==),
// and a barcode library must never take its host down. Its matrix readers never take
// that path. Stateless; safe to call from several threads at once.
class MatrixCodeReader
{
public:
    struct Options
    {
        // ZXing-cpp also searches reduced copies of a large picture; these are made and
        // read on a second thread while this one reads the picture itself, with the same
        // results as ZXing-cpp's own search of all of them in turn (which false runs).
        bool reduceOnAnotherThread = true;
        // ZXing-cpp 1.4.0 finds Data Matrix codes only on the middle row or column of
        // the picture and Aztec codes only at its middle; this also reads them in views
        // centred on every dense square patch of the picture.
        //
        // With both searches on, a black-and-white picture is read at full size only in
        // the part that holds its black pixels, and for Aztec codes and MaxiCodes only
        // by these two searches (see Read).
        bool searchOffCentre = true;
    };
    static std::vector<FoundCode> Read(const GreyView &view, const Options &options);
    static std::vector<FoundCode> Read(const GreyView &view) { return Read(view, Options()); }
};
