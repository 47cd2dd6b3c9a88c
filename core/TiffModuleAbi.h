#pragma once

#include "core/CodecSupport.h"
#include "core/TiffCodec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What libTervioTiff.so exports, looked up by these names. The caller's decode limits
// and codec log travel with every call. Any thread.
#define TERVIO_TIFF_ABI 1

extern "C" {
struct TervioTiffCaller
{
    core::DecodeLimits limits;
    core::CodecLogFunction log;
};
typedef bool (*TervioTiffDecodeFn)(const TervioTiffCaller *caller, const uint8_t *data, size_t size,
                                   core::PixelBuffer *out);
typedef bool (*TervioTiffEncodeFn)(const TervioTiffCaller *caller, const core::PixelView *image, int dpiX, int dpiY,
                                   std::vector<uint8_t> *out, int compression);
}

#define TERVIO_TIFF_ABI_SYMBOL "TervioTiffAbi"
#define TERVIO_TIFF_DECODE "TervioTiffDecode"
#define TERVIO_TIFF_ENCODE "TervioTiffEncode"
#define TERVIO_TIFF_MODULE "libTervioTiff.so"

namespace core {

// The module's two operations, or none and why.
struct TiffModule
{
    TervioTiffDecodeFn decode = nullptr;
    TervioTiffEncodeFn encode = nullptr;
    std::string error;
};

// Loads libTervioTiff.so from the folder (ending with a slash) and checks that it is of
// this build. The codec loads it once, from beside the program or library holding it.
TiffModule LoadTiffModule(const std::string &folder);

} // namespace core
