#include "core/PictureCodec.h"

#include "core/BmpCodec.h"
#include "core/JpegCodec.h"
#include "core/PngCodec.h"
#include "core/TiffCodec.h"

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

bool LoadPictureFile(const std::string &path, ImageType type, PixelBuffer &out, bool grey)
{
    out = PixelBuffer();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
    if (::fstat(fd, &info) != 0 || info.st_size > kMaxFileBytes)
        return false;
    std::vector<uint8_t> bytes;
    try {
        // Room for what the file holds now; a file without a size (a pipe) grows it.
        bytes.resize(static_cast<size_t>(info.st_size > 0 ? info.st_size : 65536));
        size_t size = 0;
        for (;;) {
            if (size == bytes.size()) {
                if (static_cast<int64_t>(size) >= kMaxFileBytes)
                    return false;
                bytes.resize(size * 2);
            }
            const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (n == 0)
                break;
            size += static_cast<size_t>(n);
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
