#include "ZbarEdgeScan.h"

#include <cstdlib>

using namespace zbar;

namespace {

// zbar 0.23's scanner state (struct zbar_scanner_s), field for field: zbar creates,
// resets and flushes it, this only steps it along a line.
struct ScannerState
{
    zbar_decoder_t *decoder;   // the decoders that take the widths
    unsigned minThreshold;     // slope below which nothing is an edge
    unsigned x;                // place of the next pixel on the line
    int average[4];            // the last four smoothed intensities, by x & 3
    int slopeSign;             // slope at the edge being followed
    unsigned threshold;        // current slope threshold
    unsigned currentEdge;      // the edge being followed, in 1/32 pixel
    unsigned lastEdge;         // the last edge passed on, in 1/32 pixel
    unsigned width;            // the last width passed on
};

// zbar's fixed-point constants: positions and weights in 1/32.
constexpr int kFixed = 5;
constexpr int kRound = 1 << (kFixed - 1);
constexpr unsigned kSmoothingWeight = 25;   // 0.78
constexpr unsigned kThresholdStart = 14;    // 0.44 of the slope at an edge
constexpr unsigned kThresholdFade = 8;

// The threshold that a slope at x must reach, fading from the one set at the last
// edge towards the minimum over eight widths of that edge.
unsigned ThresholdAt(ScannerState *scanner, unsigned x)
{
    const unsigned threshold = scanner->threshold;
    if (threshold <= scanner->minThreshold || !scanner->width)
        return scanner->minThreshold;
    const unsigned dx = (x << kFixed) - scanner->lastEdge;
    // The product is formed in 32 bits, as zbar forms it.
    unsigned long fade = threshold * dx;
    fade /= scanner->width;
    fade /= kThresholdFade;
    if (threshold > fade) {
        const unsigned faded = unsigned(threshold - fade);
        if (faded > scanner->minThreshold)
            return faded;
    }
    scanner->threshold = scanner->minThreshold;
    return scanner->minThreshold;
}

zbar_symbol_type_t PassEdge(ScannerState *scanner)
{
    if (!scanner->slopeSign)
        scanner->lastEdge = scanner->currentEdge = (1 << kFixed) + kRound;
    else if (!scanner->lastEdge)
        scanner->lastEdge = scanner->currentEdge;
    scanner->width = scanner->currentEdge - scanner->lastEdge;
    scanner->lastEdge = scanner->currentEdge;
    if (scanner->decoder)
        return zbar_decode_width(scanner->decoder, scanner->width);
    return ZBAR_PARTIAL;
}

// A pixel whose slope reaches the minimum threshold at a turn of the slope: it may end
// the edge being followed and start a new one.
__attribute__((noinline)) zbar_symbol_type_t AtTurn(
    ScannerState *scanner, unsigned x, int slope, int curve1, int curve2)
{
    zbar_symbol_type_t edge = ZBAR_NONE;
    if (ThresholdAt(scanner, x) <= unsigned(std::abs(slope))) {
        const bool reversed = scanner->slopeSign > 0 ? slope < 0 : slope > 0;
        if (reversed)
            edge = PassEdge(scanner);
        if (reversed || std::abs(scanner->slopeSign) < std::abs(slope)) {
            scanner->slopeSign = slope;
            scanner->threshold = (unsigned(std::abs(slope)) * kThresholdStart + kRound) >> kFixed;
            if (scanner->threshold < scanner->minThreshold)
                scanner->threshold = scanner->minThreshold;
            // Where the curvature crosses zero between this pixel and the one before.
            const int d = curve1 - curve2;
            scanner->currentEdge = 1 << kFixed;
            if (!d)
                scanner->currentEdge >>= 1;
            else if (curve1)
                scanner->currentEdge -= (curve1 * (1 << kFixed) + 1) / d;
            scanner->currentEdge += x << kFixed;
        }
    }
    scanner->x = x + 1;
    return edge;
}

} // namespace

extern "C" zbar_symbol_type_t xbarcodekit_zbar_scan_y(zbar_scanner_t *opaque, int y)
{
    auto *scanner = reinterpret_cast<ScannerState *>(opaque);
    const unsigned x = scanner->x;
    int *average = scanner->average;
    int y0_1 = average[(x - 1) & 3];
    int y0_0;
    if (x) [[likely]] {
        // Unsigned product, as zbar forms it, read back as signed before the shift.
        y0_0 = y0_1 + (int((y - y0_1) * kSmoothingWeight) >> kFixed);
        average[x & 3] = y0_0;
    } else {
        y0_0 = y0_1 = average[0] = average[1] = average[2] = average[3] = y;
    }
    const int y0_2 = average[(x - 2) & 3];
    const int y0_3 = average[(x - 3) & 3];
    const int curve1 = y0_0 - 2 * y0_1 + y0_2;
    const int curve2 = y0_1 - 2 * y0_2 + y0_3;
    const bool turn = !curve1 || (curve1 > 0 ? curve2 < 0 : curve2 > 0);
    if (turn) {
        int slope = y0_1 - y0_2;
        const int before = y0_2 - y0_3;
        if (std::abs(slope) < std::abs(before) && (slope >= 0) == (before >= 0))
            slope = before;
        // No threshold is below the minimum: a gentler slope is no edge. zbar would
        // also lower a faded threshold here; the next pixel that gets further does so.
        if (unsigned(std::abs(slope)) >= scanner->minThreshold)
            return AtTurn(scanner, x, slope, curve1, curve2);
    }
    scanner->x = x + 1;
    return ZBAR_NONE;
}
