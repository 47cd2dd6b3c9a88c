#pragma once

#include "BarcodeResult.h"

#include <QString>

#include <functional>

class BarcodeLibrary;

// Adds the codes of one pass to the result set: pass 0 keeps every code; passes 1 to 7
// drop a code whose content and type both equal those of a code already in the set.
void AppendPassResults(BarcodeResultSet &set, const BarcodeResultSet &passResults, int pass);

// Reads every barcode in a picture file: loads it by its extension (with content
// detection as fallback), converts it to 8-bit grey, and hands the library the grey
// picture and then seven black-and-white copies at thresholds around half its Otsu
// threshold. Holds library.Lock() for each whole pass.
//
// stillWanted is asked before every pass; when it says no, decoding stops and the
// codes gathered so far are returned (the caller discards them). A picture that cannot
// be loaded, or a library that is missing, gives an empty set; reading, when given,
// tells the first apart from a picture that holds no code. Runs on a worker thread.
enum class PictureReading {
    NotAsked,   // stopped before the picture was loaded
    Read,       // the picture was loaded and every pass asked for was read
    Unreadable, // missing, not a picture, damaged, or beyond the decode limits
    TooLarge,   // loaded, but the memory for its passes could not be had
};
BarcodeResultSet DecodeFile(const QString &path, const BarcodeLibrary &library,
                            const std::function<bool()> &stillWanted = {}, PictureReading *reading = nullptr);
