#include "core/PictureCodec.h"

#include "core/BmpCodec.h"
#include "core/CodecSupport.h"
#include "core/JpegCodec.h"
#include "core/PictureHeader.h"
#include "core/PngCodec.h"
#include "core/TiffCodec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

bool DecodePicture(const uint8_t *data, size_t size, ImageType type, PixelBuffer &out, bool grey, PixelOrder order)
{
    out = PixelBuffer();
    if (!data || size == 0)
        return false;
    if (type == ImageType::None)
        type = DetectImageType(data, size);
    bool ok = false;
    switch (type) {
    case ImageType::Bmp:
        ok = DecodeBmp(data, size, out);
        break;
    case ImageType::Jpeg:
        ok = grey ? DecodeJpegGrey(data, size, out) : DecodeJpeg(data, size, out);
        break;
    case ImageType::Png:
        ok = DecodePng(data, size, out);
        break;
    case ImageType::Tiff:
        ok = DecodeTiff(data, size, out);
        break;
    case ImageType::None:
        break;
    }
    if (!ok || out.IsNull()) {
        out = PixelBuffer();
        return false;
    }
    if (type == ImageType::Jpeg && order == PixelOrder::Upright) {
        const Orientation orientation = JpegOrientation(data, size);
        if (orientation != Orientation::Upright) {
            out = Oriented(out.View(), out.dpiX, out.dpiY, orientation);
            return !out.IsNull();
        }
    }
    return true;
}

namespace {

uint32_t Be32(const uint8_t *b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }
uint32_t Le16(const uint8_t *b) { return uint32_t(b[1]) << 8 | b[0]; }
uint32_t Le32(const uint8_t *b) { return Le16(b + 2) << 16 | Le16(b); }

// What the first bytes of a PNG or BMP file already tell: the header its decoder
// needs, and a size the decode limits allow. Other formats hold their size further in.
bool StartingHeaderAllows(ImageType type, const uint8_t *data, size_t size)
{
    if (type == ImageType::Png) {
        // The IHDR chunk comes first, right after the signature.
        if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0)
            return false;
        return DimensionsAllowed(Be32(data + 16), Be32(data + 20));
    }
    if (type == ImageType::Bmp) {
        if (size < 26)
            return false;
        const uint32_t headerSize = Le32(data + 14);
        if (headerSize == 12)
            return DimensionsAllowed(Le16(data + 18), Le16(data + 20));
        if (headerSize < 40 || headerSize > 124)
            return false;
        const int64_t height = int32_t(Le32(data + 22));
        return DimensionsAllowed(int32_t(Le32(data + 18)), height < 0 ? -height : height);
    }
    return true;
}

// Whether a file that starts with these bytes can be a picture of that type (any of
// the four for None): each decoder refuses a file without its format's signature, or
// without the header that follows it where the first bytes hold that header.
bool CanStartAs(ImageType type, const uint8_t *data, size_t size)
{
    switch (type) {
    case ImageType::None: {
        const ImageType detected = DetectImageType(data, size);
        return detected != ImageType::None && StartingHeaderAllows(detected, data, size);
    }
    case ImageType::Jpeg:
        // libjpeg wants the start-of-image marker first, and skips junk after it.
        return size >= 2 && data[0] == 0xff && data[1] == 0xd8;
    case ImageType::Bmp:
    case ImageType::Png:
    case ImageType::Tiff:
        return DetectImageType(data, size) == type && StartingHeaderAllows(type, data, size);
    }
    return false;
}

} // namespace

bool LoadPictureFile(const std::string &path, ImageType type, PixelBuffer &out, bool grey, PixelOrder order)
{
    out = PixelBuffer();
    // Whatever the path names is opened without waiting: opening a FIFO for reading
    // would otherwise block until someone writes to it. Only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer {fd};
    // Nothing we decode comes near this size; refuse before reading such a file whole.
    constexpr int64_t kMaxFileBytes = int64_t(1) << 31;
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileBytes)
        return false;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
        return false;
    auto readSome = [fd](uint8_t *to, size_t count) -> ssize_t {
        for (;;) {
            const ssize_t n = ::read(fd, to, count);
            if (n >= 0 || errno != EINTR)
                return n;
        }
    };
    // The first bytes tell whether the file is a picture of the wanted format at all (no
    // decoder reads a file whose signature is not its format's). They are read into a
    // small buffer of their own, so that a large file that is none, such as a recording
    // clicked in the file list, costs a read of 64 bytes and no more.
    constexpr size_t kSniffBytes = 64;
    uint8_t start[kSniffBytes];
    size_t size = 0;
    for (;;) {
        const ssize_t n = readSome(start + size, kSniffBytes - size);
        if (n < 0)
            return false;
        size += static_cast<size_t>(n);
        if (n == 0 || size == kSniffBytes)
            break;
    }
    if (!CanStartAs(type, start, size))
        return false;
    // Only now room for the whole file, as large as it is now, left uninitialised: every
    // byte used is read into it. A file that grows while it is read grows the buffer, up
    // to the limit.
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;
    try {
        capacity = static_cast<size_t>(std::max<int64_t>(info.st_size, int64_t(kSniffBytes) * 2));
        bytes = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        std::memcpy(bytes.get(), start, size);
        for (;;) {
            if (size == capacity) {
                // Full: the end of the file is usually right here, which a small read
                // finds without making room for more.
                uint8_t more[4096];
                const ssize_t n = readSome(more, sizeof more);
                if (n < 0)
                    return false;
                if (n == 0)
                    break;
                if (static_cast<int64_t>(capacity) + n > kMaxFileBytes)
                    return false;
                const size_t larger = std::min<size_t>(std::max<size_t>(capacity * 2, size + static_cast<size_t>(n)),
                                                       static_cast<size_t>(kMaxFileBytes));
                auto grown = std::make_unique_for_overwrite<uint8_t[]>(larger);
                std::memcpy(grown.get(), bytes.get(), size);
                std::memcpy(grown.get() + size, more, static_cast<size_t>(n));
                bytes = std::move(grown);
                capacity = larger;
                size += static_cast<size_t>(n);
                continue;
            }
            const ssize_t n = readSome(bytes.get() + size, capacity - size);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            size += static_cast<size_t>(n);
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    return DecodePicture(bytes.get(), size, type, out, grey, order);
}

std::string PictureFileProblem(const std::string &path)
{
    const std::optional<PictureHeader> header = PictureHeader::Read(path);
    return header ? DimensionsProblem(header->width, header->height) : std::string();
}

bool EncodePicture(const PixelView &image, ImageType type, int dpiX, int dpiY, int quality, std::vector<uint8_t> &out)
{
    out.clear();
    switch (type) {
    case ImageType::Bmp:
        return EncodeBmp(image, dpiX, dpiY, out);
    case ImageType::Jpeg:
        return EncodeJpeg(image, dpiX, dpiY, quality, out);
    case ImageType::Png:
        return EncodePng(image, dpiX, dpiY, out);
    case ImageType::Tiff:
        return EncodeTiff(image, dpiX, dpiY, out);
    case ImageType::None:
        break;
    }
    return false;
}

} // namespace core
