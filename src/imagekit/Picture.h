#pragma once

#include "core/ImageType.h"
#include "core/PixelBuffer.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imagekit {

enum class ResampleMode { Nearest, Smooth };

// Picture is the image object every part of the program works with: pixels plus the
// resolution (DPI) and JPEG quality that travel with them into a saved file.
//
// Pixels are held in a QImage of one of these formats:
//   Format_Grayscale8  8-bit grey
//   Format_Indexed8    8-bit palette (1, 4 and 8 bit files are expanded to this)
//   Format_RGB888      24-bit colour
//   Format_ARGB32      32-bit colour with alpha
// so View() is a zero-copy QImage for drawing. Copies share pixels until one is
// changed (Qt's implicit sharing). A Picture is a value: use it from one thread at a
// time, or copy it to hand it to another.
//
// Loading never crashes or hangs on a corrupt or hostile file: it yields false and
// leaves the picture empty. Only regular files are read (a folder, a FIFO or a device
// with a picture's name fails at once). A JPEG cut short gives what it holds, the rows
// it never reached mid grey; other formats cut short fail. A JPEG comes out upright as
// its EXIF orientation says (a phone held sideways stores its rows turned and tags them),
// its resolution following its sides; the file is never rewritten for it. Saving writes
// a temporary file beside the target and renames it over the target only when complete.
class Picture
{
public:
    Picture() = default;
    // A new picture of the given size; bpp 8 (grey), 24 or 32. Pixels are zero.
    Picture(int width, int height, int bpp);
    explicit Picture(const QImage &image, int dpiX = 96, int dpiY = 96);

    // Copies pixels given as rows (channels 1 grey, 3 RGB, 4 RGBA), top row first.
    static Picture FromPixels(const uint8_t *pixels, int width, int height, int stride, int channels,
                              int dpiX = 96, int dpiY = 96);
    // Wraps grey or RGB rows (channels 1 or 3) that someone else owns, without copying
    // them; other layouts are copied as by FromPixels. The borrowed rows must stay
    // unchanged while this picture exists, and are never written: a change detaches
    // into the picture's own pixels first. A copy or move of a borrowing picture owns
    // its pixels, so whatever keeps a picture never outlives the rows it came from.
    static Picture Borrow(const uint8_t *pixels, int width, int height, int stride, int channels, int dpiX = 96,
                          int dpiY = 96);

    Picture(const Picture &other);
    Picture(Picture &&other) noexcept;
    Picture &operator=(const Picture &other);
    Picture &operator=(Picture &&other) noexcept;
    ~Picture() = default;

    // ImageType::None detects the format from the content. A named type whose decoder fails does
    // not fall back here; LoadImageByExtension does that.
    bool Load(const QString &path, core::ImageType type = core::ImageType::None);
    // Load followed by GrayScale, with the same pixels, but a colour JPEG is turned grey
    // as it is decoded: faster, and the colour picture is never held whole.
    bool LoadGrey(const QString &path, core::ImageType type = core::ImageType::None);
    bool LoadMemory(const uint8_t *data, size_t size, core::ImageType type = core::ImageType::None);
    bool LoadMemory(const QByteArray &data, core::ImageType type = core::ImageType::None);
    // A PNG carried in the program's Qt resources, e.g. ":/res/132.png".
    bool LoadResource(const QString &resourcePath);

    // Saves with the picture's DPI (and JPEG quality for JPEG). BMP is written as
    // 24-bit colour or, for grey and palette pictures, 8 bits with a palette.
    bool Save(const QString &path, core::ImageType type) const;
    bool SaveMemory(std::vector<uint8_t> &out, core::ImageType type) const;

    // The format detected from the first bytes, or ImageType::None.
    static core::ImageType DetectType(const uint8_t *data, size_t size);

    bool IsValid() const { return !m_image.isNull(); }
    void Clear();
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    int Bpp() const;             // 8, 24 or 32 for a valid picture, 0 otherwise
    bool IsGrey() const;         // 8-bit grey, or a palette that is all grey
    int DpiX() const { return m_dpiX; }
    int DpiY() const { return m_dpiY; }
    void SetDpi(int dpiX, int dpiY);
    int JpegQuality() const { return m_jpegQuality; }
    void SetJpegQuality(int quality);   // clamped to 1..100; default 75

    // Geometry. Each returns false (and leaves the picture unchanged) when it cannot.
    // Resample keeps the DPI and quality. Nearest takes, for target column x, source
    // column floor((x + 0.5) * width / newWidth) (the pixel under the target pixel's
    // centre; rows likewise); Smooth averages the covered area when shrinking and
    // interpolates when enlarging. Sizes <= 0 fail.
    bool Resample(int newWidth, int newHeight, ResampleMode mode);
    bool RotateLeft();           // a quarter turn counter-clockwise
    bool RotateRight();          // a quarter turn clockwise
    bool Crop(const QRect &rect); // clipped to the picture; an empty result fails
    bool Flip();                 // upside down (rows reversed)

    // Colour. GrayScale uses (306 R + 601 G + 117 B) >> 10; palette pictures go through
    // their palette. SetBpp converts to 8 (grey) or 24 (colour) bits.
    bool GrayScale();
    bool SetBpp(int bpp);

    // Zero-copy view of the pixels (valid while the picture is not changed).
    const QImage &View() const { return m_image; }
    // Row access for the pixel loops of other parts.
    const uint8_t *ScanLine(int y) const { return m_image.constScanLine(y); }
    uint8_t *ScanLine(int y) { return m_image.scanLine(y); }
    qsizetype Stride() const { return m_image.bytesPerLine(); }

private:
    bool LoadFile(const QString &path, core::ImageType type, bool grey);
    bool Decode(const uint8_t *data, size_t size, core::ImageType type, bool grey);
    bool Adopt(core::PixelBuffer &&decoded);
    bool RotateQuarter(bool left);
    bool SaveJpegStreaming(const QString &path) const;

    Picture(const QImage &borrowedRows, int dpiX, int dpiY, const uint8_t *rows);
    // True while m_image still reads rows owned elsewhere (any change detaches it).
    bool IsBorrowing() const { return m_borrowedRows && m_image.constBits() == m_borrowedRows; }
    // The pixels as a copy or move hands them on: shared, or copied out of borrowed rows.
    QImage Kept() const { return IsBorrowing() ? m_image.copy() : m_image; }

    QImage m_image;
    const uint8_t *m_borrowedRows = nullptr;
    int m_dpiX = 96;
    int m_dpiY = 96;
    int m_jpegQuality = 75;
};

} // namespace imagekit
