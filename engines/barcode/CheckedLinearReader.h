#pragma once

#include "FoundCode.h"
#include "GreyView.h"

#include <string>
#include <vector>

// Reads linear codes with both readers of the library and reports each code as the
// reader that decodes its symbology right reads it.
//
// zbar (LinearCodeReader) finds many codes in one scan, but it decodes some
// symbologies wrongly: it drops Code 128's extended characters (FNC4), misreads GS1
// DataBar Expanded, and on photographs pieces EAN and UPC numbers together from
// halves of different scan lines. ZXing-cpp decodes those right. So ZXing-cpp reads
// Code 128, EAN-13, EAN-8, UPC-A, UPC-E and DataBar Expanded, and a code of these
// symbologies that zbar reads is reported only when ZXing-cpp reads it too, in the
// picture or in the part of it around zbar's reading (an EAN or UPC number that only
// zbar sees is not reported; another symbology only zbar reads keeps zbar's reading).
// zbar reads the other linear symbologies alone.
//
// ZXing-cpp 1.4.0 as Debian builds it keeps its assertions, and one of them aborts the
// process whenever it compares two reads of the same linear code that it read on more
// than one line (two equal labels side by side, or a code found both upright and
// turned). It never compares anything while it looks for a single code, so it is
// asked for one code at a time: each code found is painted over in a copy of the
// picture before the next search.
//
// Stateless; safe to call from several threads at once.
class CheckedLinearReader
{
public:
    // The linear codes of the picture: ZXing-cpp's codes in the order found, then the
    // codes zbar adds. `zbarCodes` are LinearCodeReader's codes of the same picture.
    static std::vector<FoundCode> Read(const GreyView &view, const std::vector<FoundCode> &zbarCodes)
    {
        return Join(view, Search(view), zbarCodes);
    }
    // ZXing-cpp's search of the whole picture, for a grey picture. The black-and-white
    // copies of later decoding passes are cut from a grey picture that ZXing-cpp has
    // read already, with its own local thresholds: in them only zbar's readings are
    // read again by ZXing-cpp (in Join), in the part around each.
    static std::vector<FoundCode> Search(const GreyView &view)
    {
        return IsBlackAndWhite(view) ? std::vector<FoundCode>() : ReadWithZXing(view);
    }
    // The same, from the codes ReadWithZXing found in the picture (read apart, perhaps
    // on another thread).
    static std::vector<FoundCode> Join(
        const GreyView &view, std::vector<FoundCode> zxingCodes, const std::vector<FoundCode> &zbarCodes);

    // ZXing-cpp's linear codes of the symbologies it reads here, one search per code.
    static std::vector<FoundCode> ReadWithZXing(const GreyView &view);

    // A GS1 element string as ZXing-cpp 1.4.0 gives DataBar Expanded content, with each
    // application identifier in parentheses ("(10)ABC(15)991231"), turned into the
    // string the symbol carries: identifiers and data one after the other, a group
    // separator (0x1D) after each field of variable length that is not the last
    // ("10ABC\x1d15991231"). Text that is not of that form is returned as it is.
    static std::string ElementStringOf(const std::string &bracketed);
};
