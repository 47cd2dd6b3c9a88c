// libFuzzer entry for one picture decoder, chosen at build time by TERVIO_FUZZ_TYPE.
// Each input goes through core::DecodePicture; what decodes is written back as BMP so
// that every decoded pixel is read once. JPEG input also goes through the decoder's
// straight-to-grey path.
#include "core/BmpCodec.h"
#include "core/CodecSupport.h"
#include "core/JpegCodec.h"
#include "core/PictureCodec.h"
#include "core/TiffCodec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Smaller than the program's limits so that each input stays cheap; the size checks
    // themselves are the same code.
    core::DecodeLimits limits;
    limits.maxPixels = 4'000'000;
    limits.maxMemory = 256 << 20;
    core::SetDecodeLimits(limits);
    // The TIFF codec is a module loaded by the first TIFF: loaded here, before the
    // first input, its coverage counts from the start.
    if constexpr (TERVIO_FUZZ_TYPE == core::ImageType::Tiff) {
        core::PixelBuffer none;
        core::DecodeTiff(nullptr, 0, none);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    core::PixelBuffer picture;
    if (core::DecodePicture(data, size, TERVIO_FUZZ_TYPE, picture)) {
        std::vector<uint8_t> out;
        core::EncodeBmp(picture.View(), picture.dpiX, picture.dpiY, out);
    }
    if constexpr (TERVIO_FUZZ_TYPE == core::ImageType::Jpeg) {
        core::PixelBuffer grey;
        if (core::DecodeJpegGrey(data, size, grey)) {
            std::vector<uint8_t> out;
            core::EncodeBmp(grey.View(), grey.dpiX, grey.dpiY, out);
        }
    }
    return 0;
}
