#define ZX_USE_UTF8
#include "MatrixCodeReader.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>

std::vector<FoundCode> MatrixCodeReader::Read(const GreyView &view)
{
    using namespace ZXing;

    DecodeHints hints;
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
