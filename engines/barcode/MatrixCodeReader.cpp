#define ZX_USE_UTF8
#include "MatrixCodeReader.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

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

} // namespace

std::vector<FoundCode> MatrixCodeReader::Read(const GreyView &view)
{
    using namespace ZXing;

    DecodeHints hints;
    // ZXing-cpp's local-average binarizer makes of a picture that is already black and
    // white exactly that picture again (each 8 x 8 block's threshold lies between 0
    // and 255), at some 40 % of the decoding time; a fixed threshold gives the same
    // bits at once. The reduced copies that tryDownscale also searches average 3 x 3
    // pixels into grey; these are cut at half-grey, the majority of their pixels.
    if (IsBlackAndWhite(view))
        hints.setBinarizer(Binarizer::FixedThreshold);
    hints.setFormats(BarcodeFormat::MatrixCodes);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setTryDownscale(true);

    const ImageView image(view.pixels, view.width, view.height, ImageFormat::Lum, view.stride);
    std::vector<FoundCode> found;
    for (const Result &result : ReadBarcodes(image, hints)) {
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
