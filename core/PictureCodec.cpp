#include "core/PictureCodec.h"

#include "core/BmpCodec.h"
#include "core/JpegCodec.h"
#include "core/PngCodec.h"
#include "core/TiffCodec.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

bool DecodePicture(const uint8_t *data, size_t size, ImageType type, PixelBuffer &out, bool grey)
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
    return true;
}

namespace {

// Whether a file that starts with these bytes can be a picture of that type (any of
// the four for None): each decoder refuses a file without its format's signature.
bool CanStartAs(ImageType type, const uint8_t *data, size_t size)
{
    switch (type) {
    case ImageType::None:
        return DetectImageType(data, size) != ImageType::None;
    case ImageType::Jpeg:
        // libjpeg wants the start-of-image marker first, and skips junk after it.
        return size >= 2 && data[0] == 0xff && data[1] == 0xd8;
    case ImageType::Bmp:
    case ImageType::Png:
    case ImageType::Tiff:
        return DetectImageType(data, size) == type;
    }
    return false;
}

} // namespace

bool LoadPictureFile(const std::string &path, ImageType type, PixelBuffer &out, bool grey)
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
    std::vector<uint8_t> bytes;
    try {
        // Room for what the file holds now; a file that grows while it is read grows
        // the buffer, up to the limit.
        bytes.resize(static_cast<size_t>(std::max<int64_t>(info.st_size, 64)));
        size_t size = 0;
        // The first bytes tell whether the file is a picture of the wanted format at all
        // (no decoder reads a file whose signature is not its format's), before a large
        // file that is none, such as a recording given a picture's name, is read whole.
        bool sniffed = false;
        for (;;) {
            if (size == bytes.size()) {
                if (static_cast<int64_t>(size) >= kMaxFileBytes)
                    return false;
                bytes.resize(size * 2);
            }
            const size_t want = sniffed ? bytes.size() - size : std::min<size_t>(bytes.size() - size, 64 - size);
            const ssize_t n = readSome(bytes.data() + size, want);
            if (n < 0)
                return false;
            size += static_cast<size_t>(n);
            if (!sniffed && (n == 0 || size >= 64)) {
                if (!CanStartAs(type, bytes.data(), size))
                    return false;
                sniffed = true;
            }
            if (n == 0)
                break;
        }
        bytes.resize(size);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return DecodePicture(bytes.data(), bytes.size(), type, out, grey);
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
