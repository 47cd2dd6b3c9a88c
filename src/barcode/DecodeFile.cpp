#include "DecodeFile.h"

#include "BarcodeLibrary.h"
#include "Binarization.h"
#include "ImageTypes.h"
#include "Picture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <mutex>
#include <vector>

namespace {

QString FromLibraryText(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// One library decode and the getter calls that read its codes, under the library lock.
BarcodeResultSet RunPass(const BarcodeLibrary &library, const std::vector<uint8_t> &pixels, int width, int height)
{
    BarcodeResultSet found;
    std::lock_guard lock(library.Lock());
    const int count = library.LaLibBarcode_Decode(pixels.data(), width, height);
    for (int j = 0; j < count; ++j) {
        BarcodeResult result;
        result.content = FromLibraryText(library.LaLibGetBarCodeString(j));
        result.type = FromLibraryText(library.LaLibGetBarCodeTypeString(j));
        result.x = library.GetBarCodeTypeXpos(j);
        result.y = library.GetBarCodeTypeYpos(j);
        found.append(result);
    }
    return found;
}

} // namespace

void AppendPassResults(BarcodeResultSet &set, const BarcodeResultSet &passResults, int pass)
{
    for (const BarcodeResult &result : passResults) {
        if (pass != 0) {
            const bool known = std::any_of(set.cbegin(), set.cend(), [&](const BarcodeResult &other) {
                return other.content == result.content && other.type == result.type;
            });
            if (known)
                continue;
        }
        set.append(result);
    }
}

namespace {

BarcodeResultSet DecodePasses(const QString &path, const BarcodeLibrary &library,
                              const std::function<bool()> &stillWanted)
{
    BarcodeResultSet results;
    const auto wanted = [&] { return !stillWanted || stillWanted(); };

    int width = 0, height = 0, otsu = 0;
    // The grey picture as the library takes it: top row first, rows padded to 4 bytes.
    std::vector<uint8_t> grey;
    {
        Picture picture;
        if (!LoadImageByExtension(path, picture) || !picture.GrayScale())
            return results;
        width = picture.Width();
        height = picture.Height();
        otsu = OtsuThreshold(picture);
        const size_t pitch = (size_t(width) + 3) & ~size_t(3);
        grey.assign(pitch * size_t(height), 0);
        for (int y = 0; y < height; ++y)
            std::memcpy(grey.data() + pitch * size_t(y), picture.ScanLine(y), size_t(width));
    }

    const int pitch = (width + 3) & ~3;
    std::vector<uint8_t> pass(grey.size());
    for (int p = 0; p < kBarcodePassCount; ++p) {
        if (!wanted())
            break;
        // The library only reads the pixels, so pass 0 is given the grey picture itself
        // and the other passes a black-and-white copy made in one sweep; the grey
        // picture stays as it was for every pass.
        if (p != 0)
            BinarizeCopy(grey.data(), pass.data(), width, height, pitch, PassThreshold(p, otsu));
        AppendPassResults(results, RunPass(library, p == 0 ? grey : pass, width, height), p);
    }
    return results;
}

} // namespace

BarcodeResultSet DecodeFile(const QString &path, const BarcodeLibrary &library,
                            const std::function<bool()> &stillWanted)
{
    try {
        return DecodePasses(path, library, stillWanted);
    } catch (const std::bad_alloc &) {
        // A picture too large for the pass copies reads as one without codes.
        return {};
    }
}
