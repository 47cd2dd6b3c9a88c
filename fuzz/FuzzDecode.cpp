// libFuzzer entry for one picture decoder, chosen at build time by TERVIO_FUZZ_TYPE.
// Each input goes through core::DecodePicture; what decodes is written back as BMP so
// that every decoded pixel is read once. JPEG input also goes through the decoder's
// straight-to-grey path.
#include "core/BmpCodec.h"
#include "core/CodecSupport.h"
#include "core/JpegCodec.h"
#include "core/PictureCodec.h"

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
