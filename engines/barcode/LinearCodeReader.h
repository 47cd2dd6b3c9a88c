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
    // Which scan lines zbar follows: rows (codes whose bars stand upright, give or take
    // 45 degrees), columns (codes lying on their side), or both.
    enum class Lines { Rows, Columns, Both };

    // zbar follows every second line. A code it finds is kept only if a second scanner
    // finds it again on the lines in between, around the lines that read it (and, for
    // a code read both ways, only as far along them as the code can reach): one line
    // of noise that decodes by chance, or a misread half of a damaged code that zbar
    // joins to a half read on another line, is not read again there.
    //
    // Lines whose pixels lie within 3 grey levels of each other (blank paper, one value
    // of a black-and-white copy) hold no edge and are left out of the scan, which finds
    // exactly what a scan of every line would (skipBlankLines false does that).
    static std::vector<FoundCode> Read(const GreyView &view, Lines lines = Lines::Both, bool skipBlankLines = true);

    // The codes of a row scan and a column scan of the same picture as one scan of
    // both finds them: zbar keeps one symbol per type and content, whatever scan lines
    // found it, at the top-left corner of every place it was seen.
    static std::vector<FoundCode> Merge(std::vector<FoundCode> rows, const std::vector<FoundCode> &columns);
};
