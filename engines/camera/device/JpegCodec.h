#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

// JPEG through libjpeg-turbo, for camera frames (MJPEG) in memory. A corrupt or hostile
// frame gives false, never a crash; frames missing their Huffman tables (as many USB
// cameras send them) decode with the standard tables. Safe to use from any thread.
class JpegCodec
{
public:
    // The size stored in the JPEG header, without decoding.
    static bool ReadSize(const uint8_t *data, size_t size, int &width, int &height);

    // Decodes to RGB (CV_8UC3) at 1/denom of the stored size (denom 1, 2, 4 or 8, sizes
    // rounded up), using the decoder's own scaling, which is much cheaper than a full
    // decode followed by a resize.
    static bool Decode(const uint8_t *data, size_t size, int denom, cv::Mat &rgb);

    // Encodes RGB (CV_8UC3) or grey (CV_8UC1) pixels.
    static bool Encode(const cv::Mat &pixels, int quality, std::vector<uint8_t> &out);

    // Pictures larger than this many pixels are refused: no document camera makes them
    // and a forged header must not make us allocate gigabytes.
    static constexpr int64_t kMaxPixels = int64_t(64) * 1000 * 1000;
};
