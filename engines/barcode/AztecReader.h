#pragma once

#include "FoundCode.h"
#include "GreyView.h"

#include <string>
#include <vector>

// Reads Aztec codes without ZXing-cpp 1.4.0's decoder of their data.
//
// That decoder reads each byte of a binary-shift run without checking that the bits
// are still there. When the padding bits at the end of a symbol's data read as a
// binary shift with a length (as ISO/IEC 24778 allows them to: the padding is ones,
// which in the upper, lower and mixed tables is B/S), it reads up to 2078 bytes'
// worth of bits past the end of its bit buffer and appends what it finds there to
// the content. So ZXing-cpp only finds the symbol here (its detector, which samples
// the symbol's modules); the library corrects and decodes the bits itself, stopping
// where the data ends, as the standard says.
//
// Stateless; safe to call from several threads at once.
class AztecReader
{
public:
    struct Symbol
    {
        FoundCode code;
        // The symbol's padding bits read as a binary shift whose bytes are not there:
        // the input on which ZXing-cpp 1.4.0's decoder reads past its buffer.
        bool paddingReadsAsBinaryShift = false;
    };

    // The Aztec code of the picture at its own scale: the symbol whose bull's-eye lies
    // nearest the middle (ZXing-cpp's detector looks for one, from the middle out),
    // read as it is and, when that fails, mirrored. Empty when none is read.
    static std::vector<Symbol> ReadSymbols(const GreyView &view);
    static std::vector<FoundCode> Read(const GreyView &view);
};
