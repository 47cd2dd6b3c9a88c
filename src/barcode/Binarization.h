#pragma once

#include <cstdint>

namespace imagekit {
class Picture;
}

// The black-and-white thresholds of the barcode passes.

// Number of decoding passes: pass 0 hands over the grey picture as it is, passes 1 to
// 7 a black-and-white copy at PassThreshold.
constexpr int kBarcodePassCount = 8;

// Otsu's threshold over the interior of an 8-bit picture (the one-pixel border is left
// out): 0 .. 254; 1 when no threshold separates anything (a single grey value); 160
// when the picture has no interior (2 pixels wide or high, or smaller).
int OtsuThreshold(const uint8_t *pixels, int width, int height, int pitch);
int OtsuThreshold(const imagekit::Picture &grey);

// The threshold of pass 1 .. 7 for an Otsu threshold t: t/2 + 0, -10, +10, -20, +20,
// -30, +30 (t/2 being t shifted right by one bit).
int PassThreshold(int pass, int otsu);

// Every pixel greater than t becomes 255, every other 0. The comparison is signed, so
// a negative t makes everything white.
void Binarize(uint8_t *pixels, int width, int height, int pitch, int t);
// The same from one buffer into another of the same layout, in one sweep over the
// pixels; the bytes that pad each row to its pitch are copied as they are.
void BinarizeCopy(const uint8_t *source, uint8_t *target, int width, int height, int pitch, int t);
// The same on a picture; false (and nothing changed) unless it is 8-bit grey.
bool Binarize(imagekit::Picture &grey, int t);
