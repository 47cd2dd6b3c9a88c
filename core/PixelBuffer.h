#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Pictures as plain memory, for the codecs and for code that must not depend on Qt
// (the run-time libraries). Rows are top row first and start on 4-byte boundaries.
namespace core {

// Grey8     8-bit grey
// Indexed8  8-bit index into the colour table
// Rgb888    R, G, B bytes
// Argb32    native-endian 32-bit words 0xAARRGGBB, straight (not premultiplied) alpha
enum class PixelFormat { Grey8, Indexed8, Rgb888, Argb32 };

constexpr int kDefaultDpi = 96;

constexpr int BytesPerPixel(PixelFormat format)
{
    return format == PixelFormat::Rgb888 ? 3 : format == PixelFormat::Argb32 ? 4 : 1;
}

// Colours of the colour table and of Argb32 pixels: 0xAARRGGBB.
constexpr uint32_t Argb(int r, int g, int b, int a = 255)
{
    return (uint32_t(a & 0xff) << 24) | (uint32_t(r & 0xff) << 16) | (uint32_t(g & 0xff) << 8) | uint32_t(b & 0xff);
}
constexpr int RedOf(uint32_t c)
{
    return int((c >> 16) & 0xff);
}
constexpr int GreenOf(uint32_t c)
{
    return int((c >> 8) & 0xff);
}
constexpr int BlueOf(uint32_t c)
{
    return int(c & 0xff);
}
constexpr int AlphaOf(uint32_t c)
{
    return int(c >> 24);
}

// A picture someone else owns, read only: what the encoders take.
struct PixelView
{
    const uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    size_t stride = 0;
    PixelFormat format = PixelFormat::Grey8;
    const uint32_t *colours = nullptr; // Indexed8: the colour table
    int colourCount = 0;

    bool IsNull() const { return !pixels || width <= 0 || height <= 0; }
    const uint8_t *Row(int y) const { return pixels + static_cast<size_t>(y) * stride; }
};

// An owning picture: pixels in one malloc'd block (so that a QImage can take it over
// and free it), its colour table and resolution. Moves, never copies. An allocation
// that fails or breaks the decode limits gives a null buffer.
class PixelBuffer
{
public:
    PixelBuffer() = default;
    ~PixelBuffer();
    PixelBuffer(PixelBuffer &&other) noexcept;
    PixelBuffer &operator=(PixelBuffer &&other) noexcept;
    PixelBuffer(const PixelBuffer &) = delete;
    PixelBuffer &operator=(const PixelBuffer &) = delete;

    // Uninitialised pixels; null when the size is outside the decode limits or the
    // memory is not there.
    static PixelBuffer Allocate(int64_t width, int64_t height, PixelFormat format);
    // Rows of `bytesPerPixel * width` bytes padded to a multiple of 4.
    static size_t StrideFor(int width, PixelFormat format);

    bool IsNull() const { return m_pixels == nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    size_t Stride() const { return m_stride; }
    PixelFormat Format() const { return m_format; }
    uint8_t *Row(int y) { return m_pixels + static_cast<size_t>(y) * m_stride; }
    const uint8_t *Row(int y) const { return m_pixels + static_cast<size_t>(y) * m_stride; }
    uint8_t *Pixels() { return m_pixels; }
    void Fill(uint8_t byte);

    std::vector<uint32_t> colourTable; // Indexed8 only
    int dpiX = kDefaultDpi;
    int dpiY = kDefaultDpi;

    PixelView View() const;
    // Hands the pixel block to the caller, who frees it with std::free; the buffer
    // becomes null.
    uint8_t *Release();

private:
    uint8_t *m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    size_t m_stride = 0;
    PixelFormat m_format = PixelFormat::Grey8;
};

} // namespace core
