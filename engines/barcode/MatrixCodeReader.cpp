#define ZX_USE_UTF8
#include "MatrixCodeReader.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <future>
#include <vector>

namespace {

using namespace ZXing;

// True when every pixel is 0 or 255, as in the black-and-white copies the program
// hands over after its first pass. Stops at the first grey pixel, which in a grey
// picture comes within the first row.
bool IsBlackAndWhite(const GreyView &view)
{
    for (int y = 0; y < view.height; ++y) {
        const uint8_t *row = view.pixels + static_cast<ptrdiff_t>(y) * view.stride;
        uint8_t grey = 0;
        // 0 and 255 both become 0 or 1 when one is added; every other value more.
        for (int x = 0; x < view.width; ++x)
            grey |= static_cast<uint8_t>(row[x] + 1) & 0xFE;
        if (grey)
            return false;
    }
    return true;
}

// The picture reduced by 3 in both directions, each pixel the rounded-down mean of
// its 3 x 3 block plus one half, which is how ZXing-cpp makes the reduced copies it
// searches when asked to try downscaled pictures. Rows are summed in one sweep each
// so that the compiler can work on many columns at once.
struct Reduced
{
    std::vector<uint8_t> pixels;
    GreyView view;
};

Reduced ReduceByThree(const GreyView &source)
{
    Reduced reduced;
    const int width = source.width / 3, height = source.height / 3;
    reduced.pixels.resize(size_t(width) * size_t(height));
    std::vector<uint16_t> sums(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        // Column sums of the three rows, then three neighbouring column sums.
        const uint8_t *r0 = source.pixels + ptrdiff_t(3 * y) * source.stride;
        const uint8_t *r1 = r0 + source.stride;
        const uint8_t *r2 = r1 + source.stride;
        const int columns = width * 3;
        for (int x = 0; x < columns; ++x)
            sums[size_t(x)] = uint16_t(r0[x] + r1[x] + r2[x]);
        uint8_t *to = reduced.pixels.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const unsigned sum = 4u + sums[size_t(3 * x)] + sums[size_t(3 * x + 1)] + sums[size_t(3 * x + 2)];
            to[x] = uint8_t(sum / 9u);
        }
    }
    reduced.view = {reduced.pixels.data(), width, height, width};
    return reduced;
}

Results ReadOne(const GreyView &view, const DecodeHints &hints)
{
    const ImageView image(view.pixels, view.width, view.height, ImageFormat::Lum, view.stride);
    return ReadBarcodes(image, hints);
}

} // namespace

std::vector<FoundCode> MatrixCodeReader::Read(const GreyView &view, bool reduceOnAnotherThread)
{
    DecodeHints hints;
    // ZXing-cpp's local-average binarizer makes of a picture that is already black and
    // white exactly that picture again (each 8 x 8 block's threshold lies between 0
    // and 255), at some 40 % of the decoding time; a fixed threshold gives the same
    // bits at once. The reduced copies average 3 x 3 pixels into grey; these are cut
    // at half-grey, the majority of their pixels.
    if (IsBlackAndWhite(view))
        hints.setBinarizer(Binarizer::FixedThreshold);
    hints.setFormats(BarcodeFormat::MatrixCodes);
    hints.setTryHarder(true);
    hints.setTryRotate(true);

    // ZXing-cpp also searches copies reduced by 3, and reduced again, while the
    // longer side exceeds its threshold (large, blurred or noisy codes read better
    // there). It would do so one after the other; here the full-size picture is read
    // on this thread while another reduces it and reads the reduced copies, and the
    // results are joined as ZXing-cpp joins them: the full-size ones first, then
    // those of the reduced copies that are not the same code at the same place.
    const int factor = hints.downscaleFactor();
    const bool reduce = reduceOnAnotherThread && factor == 3 && std::max(view.width, view.height) > hints.downscaleThreshold() &&
                        std::min(view.width, view.height) >= factor;
    std::future<Results> smaller;
    if (reduce) {
        smaller = std::async(std::launch::async, [view, hints]() mutable {
            const Reduced reduced = ReduceByThree(view);
            hints.setTryDownscale(true);
            Results results = ReadOne(reduced.view, hints);
            const int scale = view.width / reduced.view.width;
            for (Result &result : results)
                result.setPosition(Scale(result.position(), scale));
            return results;
        });
    }
    hints.setTryDownscale(!reduce);
    Results results = ReadOne(view, hints);
    if (reduce) {
        for (Result &result : smaller.get()) {
            const bool known = std::any_of(results.begin(), results.end(),
                                           [&result](const Result &other) { return other == result; });
            if (!known)
                results.push_back(std::move(result));
        }
    }

    std::vector<FoundCode> found;
    for (const Result &result : results) {
        if (!result.isValid())
            continue;
        const Position &position = result.position();
        int x = position[0].x, y = position[0].y;
        for (const PointI &point : position) {
            x = std::min(x, point.x);
            y = std::min(y, point.y);
        }
        found.push_back({ToString(result.format()), result.text(), std::max(x, 0), std::max(y, 0)});
    }
    return found;
}
