#include "core/JpegCheck.h"
#include "core/JpegCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> NoisyJpeg(int width, int height, core::PixelFormat format)
{
    core::PixelBuffer picture = core::PixelBuffer::Allocate(width, height, format);
    std::mt19937 random(7);
    const int bytes = format == core::PixelFormat::Grey8 ? 1 : 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * bytes; ++x)
            picture.Row(y)[x] = uint8_t(random() % 64 + (x / 8 % 2) * 128);
    std::vector<uint8_t> jpeg;
    EXPECT_TRUE(core::EncodeJpeg(picture.View(), 300, 300, 90, jpeg));
    return jpeg;
}

TEST(JpegCheck, WholeDataIsSoundAndDamagedDataIsNot)
{
    for (const core::PixelFormat format : {core::PixelFormat::Rgb888, core::PixelFormat::Grey8}) {
        const std::vector<uint8_t> whole = NoisyJpeg(320, 240, format);
        ASSERT_GT(whole.size(), 10000u);
        EXPECT_TRUE(core::JpegDataIsSound(whole.data(), whole.size()));

        // Data after the end marker (some cameras append their own) does no harm.
        std::vector<uint8_t> trailing = whole;
        trailing.insert(trailing.end(), {'e', 'x', 't', 'r', 'a'});
        EXPECT_TRUE(core::JpegDataIsSound(trailing.data(), trailing.size()));

        // Cut short anywhere, from inside the headers to just before the end marker.
        for (const size_t kept : {size_t(1), size_t(100), whole.size() / 3, whole.size() - 2}) {
            SCOPED_TRACE(kept);
            EXPECT_FALSE(core::JpegDataIsSound(whole.data(), kept));
        }
        // Bytes overwritten: a stray marker inside the data, or a run of other data.
        std::vector<uint8_t> marker = whole;
        marker[whole.size() / 2] = 0xFF;
        marker[whole.size() / 2 + 1] = 0xC4;
        EXPECT_FALSE(core::JpegDataIsSound(marker.data(), marker.size()));
        std::vector<uint8_t> overwritten = whole;
        std::mt19937 random(11);
        for (size_t i = whole.size() / 2; i < whole.size() / 2 + 2048; ++i)
            overwritten[i] = uint8_t(random());
        EXPECT_FALSE(core::JpegDataIsSound(overwritten.data(), overwritten.size()));
        // Not a JPEG at all.
        const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
        EXPECT_FALSE(core::JpegDataIsSound(text.data(), text.size()));
    }
    EXPECT_FALSE(core::JpegFileIsSound("/nonexistent/picture.jpg"));
}

} // namespace
