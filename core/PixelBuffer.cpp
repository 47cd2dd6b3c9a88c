/*
 * Keeps one malloc'd pixel block under a single owner through allocation, moves and hand-over.
 * Allocate sets the block and its geometry together or returns a null buffer, and moving from a
 * buffer or calling Release clears them together, so the destructor then frees nothing. View lends
 * the same memory without copying it.
 */
#include "core/PixelBuffer.h"

#include "core/CodecSupport.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace core {

PixelBuffer::~PixelBuffer()
{
    std::free(m_pixels);
}

PixelBuffer::PixelBuffer(PixelBuffer &&other) noexcept
    : colourTable(std::move(other.colourTable)),
      dpiX(other.dpiX),
      dpiY(other.dpiY),
      m_pixels(std::exchange(other.m_pixels, nullptr)),
      m_width(std::exchange(other.m_width, 0)),
      m_height(std::exchange(other.m_height, 0)),
      m_stride(std::exchange(other.m_stride, 0)),
      m_format(other.m_format)
{ }

// The old block is freed before the other's is taken; the self check keeps that free from
// destroying the block about to be kept.
PixelBuffer &PixelBuffer::operator=(PixelBuffer &&other) noexcept
{
    if (this != &other) {
        std::free(m_pixels);
        colourTable = std::move(other.colourTable);
        dpiX = other.dpiX;
        dpiY = other.dpiY;
        m_pixels = std::exchange(other.m_pixels, nullptr);
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
        m_stride = std::exchange(other.m_stride, 0);
        m_format = other.m_format;
    }
    return *this;
}

size_t PixelBuffer::StrideFor(int width, PixelFormat format)
{
    // Adding 3 and clearing the low two bits rounds up to a multiple of 4: 5 Rgb888 pixels take 15
    // bytes, and 18 & ~3 gives 16.
    return (static_cast<size_t>(width) * static_cast<size_t>(BytesPerPixel(format)) + 3) & ~size_t {3};
}

PixelBuffer PixelBuffer::Allocate(int64_t width, int64_t height, PixelFormat format)
{
    PixelBuffer buffer;
    // Must come before the casts to int below, which could cut a 64-bit size.
    if (!DimensionsAllowed(width, height))
        return buffer;
    const size_t stride = StrideFor(static_cast<int>(width), format);
    void *pixels = std::malloc(stride * static_cast<size_t>(height));
    if (!pixels)
        return buffer;
    buffer.m_pixels = static_cast<uint8_t *>(pixels);
    buffer.m_width = static_cast<int>(width);
    buffer.m_height = static_cast<int>(height);
    buffer.m_stride = stride;
    buffer.m_format = format;
    return buffer;
}

void PixelBuffer::Fill(uint8_t byte)
{
    if (m_pixels)
        std::memset(m_pixels, byte, m_stride * static_cast<size_t>(m_height));
}

// The view holds bare pointers, so it must not outlive the pixel block or a change to colourTable.
PixelView PixelBuffer::View() const
{
    PixelView view;
    view.pixels = m_pixels;
    view.width = m_width;
    view.height = m_height;
    view.stride = m_stride;
    view.format = m_format;
    view.colours = colourTable.empty() ? nullptr : colourTable.data();
    view.colourCount = static_cast<int>(colourTable.size());
    return view;
}

uint8_t *PixelBuffer::Release()
{
    m_width = m_height = 0;
    m_stride = 0;
    return std::exchange(m_pixels, nullptr);
}

} // namespace core
