// libFuzzer entry for one picture decoder, chosen at build time by TERVIO_FUZZ_TYPE.
// Each input goes through Picture::LoadMemory; what decodes is written back as BMP so
// that every decoded pixel is read once. JPEG input also goes through the decoder's
// straight-to-grey path.
#include "imagekit/CodecSupport.h"
#include "imagekit/JpegCodec.h"
#include "imagekit/Picture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Smaller than the program's limits so that each input stays cheap; the size checks
    // themselves are the same code.
    imagekit::DecodeLimits limits;
    limits.maxPixels = 4'000'000;
    limits.maxMemory = 256 << 20;
    imagekit::SetDecodeLimits(limits);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Picture picture;
    if (picture.LoadMemory(data, size, TERVIO_FUZZ_TYPE)) {
        std::vector<uint8_t> out;
        picture.SaveMemory(out, kImageTypeBmp);
    }
    if constexpr (TERVIO_FUZZ_TYPE == kImageTypeJpeg) {
        imagekit::DecodedPicture grey;
        if (imagekit::DecodeJpegGrey(data, size, grey)) {
            Picture decoded(grey.image);
            std::vector<uint8_t> out;
            decoded.SaveMemory(out, kImageTypeBmp);
        }
    }
    return 0;
}
