#include "Binarization.h"

#include "imagekit/Picture.h"

#include <array>
#include <cstring>

int OtsuThreshold(const uint8_t *pixels, int width, int height, int pitch)
{
    constexpr int kNoInterior = 160;
    if (!pixels || width < 3 || height < 3)
        return kNoInterior;

    // Counted in four histograms, one for every fourth pixel, summed afterwards: a page
    // is mostly one grey, and with one histogram every pixel would wait for the count
    // the pixel before it has just written.
    std::array<std::array<uint32_t, 256>, 4> partial{};
    std::array<uint64_t, 256> histogram{};
    for (int y = 1; y < height - 1; ++y) {
        const uint8_t *row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        int x = 1;
        for (; x + 4 <= width - 1; x += 4) {
            ++partial[0][row[x]];
            ++partial[1][row[x + 1]];
            ++partial[2][row[x + 2]];
            ++partial[3][row[x + 3]];
        }
        for (; x < width - 1; ++x)
            ++partial[0][row[x]];
        // A row adds at most its width to a count, so the 32-bit counts are moved on
        // before any could overflow.
        if (y % 4096 == 0 || y == height - 2)
            for (auto &counts : partial)
                for (int i = 0; i < 256; ++i) {
                    histogram[size_t(i)] += counts[size_t(i)];
                    counts[size_t(i)] = 0;
                }
    }
    const uint64_t total = uint64_t(width - 2) * uint64_t(height - 2);
    uint64_t sum = 0;
    for (int i = 0; i < 256; ++i)
        sum += uint64_t(i) * histogram[i];

    int best = 1;
    double bestScore = -1.0;
    uint64_t below = 0, belowSum = 0;
    for (int t = 0; t < 255; ++t) {
        below += histogram[t];
        belowSum += uint64_t(t) * histogram[t];
        if (below == 0)
            continue;
        if (below == total)
            break;
        const double above = double(total - below);
        const double difference = double(belowSum) / double(below) - double(sum - belowSum) / above;
        const double score = difference * difference * double(below) * above;
        if (score > bestScore) {
            bestScore = score;
            best = t;
        }
    }
    return best;
}

int OtsuThreshold(const imagekit::Picture &grey)
{
    if (!grey.IsValid() || grey.Bpp() != 8)
        return OtsuThreshold(nullptr, 0, 0, 0);
    return OtsuThreshold(grey.ScanLine(0), grey.Width(), grey.Height(), int(grey.Stride()));
}

int PassThreshold(int pass, int otsu)
{
    static constexpr int kOffsets[kBarcodePassCount] = {0, 0, -10, 10, -20, 20, -30, 30};
    if (pass < 0 || pass >= kBarcodePassCount)
        pass = 0;
    return (otsu >> 1) + kOffsets[pass];
}

namespace {

// One row: every pixel greater than t becomes 255, every other 0. The threshold is
// brought into the range of a byte first (below 0 every pixel is greater, from 255 on
// none is), so the comparison is one of bytes, which the compiler turns into vector
// instructions.
void BinarizeRow(const uint8_t *source, uint8_t *target, int width, int t)
{
    if (t < 0) {
        std::memset(target, 255, size_t(width));
        return;
    }
    if (t >= 255) {
        std::memset(target, 0, size_t(width));
        return;
    }
    const uint8_t threshold = uint8_t(t);
    for (int x = 0; x < width; ++x)
        target[x] = source[x] > threshold ? 255 : 0;
}

} // namespace

void Binarize(uint8_t *pixels, int width, int height, int pitch, int t)
{
    if (!pixels)
        return;
    for (int y = 0; y < height; ++y) {
        uint8_t *row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        BinarizeRow(row, row, width, t);
    }
}

void BinarizeCopy(const uint8_t *source, uint8_t *target, int width, int height, int pitch, int t)
{
    if (!source || !target || width <= 0)
        return;
    for (int y = 0; y < height; ++y) {
        const uint8_t *from = source + static_cast<ptrdiff_t>(y) * pitch;
        uint8_t *to = target + static_cast<ptrdiff_t>(y) * pitch;
        BinarizeRow(from, to, width, t);
        if (pitch > width)
            std::memcpy(to + width, from + width, size_t(pitch - width));
    }
}

bool Binarize(imagekit::Picture &grey, int t)
{
    if (!grey.IsValid() || grey.View().format() != QImage::Format_Grayscale8)
        return false;
    Binarize(grey.ScanLine(0), grey.Width(), grey.Height(), int(grey.Stride()), t);
    return true;
}
