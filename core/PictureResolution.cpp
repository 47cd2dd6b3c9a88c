/*
 * Finds the horizontal and vertical dpi of a picture file from the few header bytes that carry
 * them, without decoding the picture. Read opens the file, takes the format from the caller or
 * detects it from the first bytes, and hands the open File to the reader for that format. The
 * readers step through segments, chunks or directory entries by absolute offset and convert the
 * densities they meet into dpi. A file that cannot be opened or parsed gives a default-constructed
 * PictureResolution, not an error.
 */
#include "PictureResolution.h"

#include "CodecSupport.h"
#include "PixelBuffer.h"

#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// Owns the descriptor, so each early return closes it. Pass it by reference: a copy would close
// the same descriptor again.
struct File
{
    int fd = -1;
    ~File()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // All n bytes or false; after a failure out may be partly overwritten. pread leaves no file
    // position behind, so calls may come in any order.
    bool Read(uint64_t offset, size_t n, unsigned char *out) const
    {
        if (offset > uint64_t(INT64_MAX) - n)
            return false;
        size_t done = 0;
        while (done < n) {
            const ssize_t got = ::pread(fd, out + done, n - done, off_t(offset + done));
            // Zero is the end of the file; without this test a short file would loop for ever.
            if (got <= 0)
                return false;
            done += size_t(got);
        }
        return true;
    }
};

uint32_t Be16(const unsigned char *b)
{
    return uint32_t(b[0]) << 8 | b[1];
}
uint32_t Be32(const unsigned char *b)
{
    return Be16(b) << 16 | Be16(b + 2);
}
uint32_t Le16(const unsigned char *b)
{
    return uint32_t(b[1]) << 8 | b[0];
}
uint32_t Le32(const unsigned char *b)
{
    return Le16(b + 2) << 16 | Le16(b);
}

// Units are numbered as in JFIF: 1 per inch, 2 per centimetre. Any other, such as 0 for a bare
// aspect ratio, gives the default.
int DpiOfUnit(int unit, double value)
{
    if (value <= 0)
        return kDefaultDpi;
    if (unit == 1)
        return SaneDpi(value);
    if (unit == 2)
        return SaneDpi(value * 2.54);
    return kDefaultDpi;
}

PictureResolution ReadJpeg(const File &file)
{
    PictureResolution resolution;
    unsigned char b[16];
    if (!file.Read(0, 2, b) || b[0] != 0xFF || b[1] != 0xD8)
        return resolution;
    uint64_t at = 2;
    // Fill bytes use up this bound too, so a long run of 0xFF cannot keep the walk going.
    for (int markers = 0; markers < 10000; ++markers) {
        if (!file.Read(at, 2, b) || b[0] != 0xFF)
            return resolution;
        const unsigned char code = b[1];
        if (code == 0xFF) {
            ++at;
            continue;
        }
        at += 2;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue;
        // The density comes before the frame; a scan or the end means there is none.
        if (code == 0xD9 || code == 0xDA
            || (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC))
            return resolution;
        if (!file.Read(at, 2, b))
            return resolution;
        const uint32_t length = Be16(b);
        if (length < 2)
            return resolution;
        // The length counts its own two bytes, hence 16 for a complete JFIF header. An APP0
        // segment with another identifier is stepped over.
        if (code == 0xE0 && length >= 16 && file.Read(at + 2, 12, b) && std::memcmp(b, "JFIF\0", 5) == 0) {
            // identifier, version (2), unit, X density, Y density
            const int unit = b[7];
            resolution.dpiX = DpiOfUnit(unit, Be16(b + 8));
            resolution.dpiY = DpiOfUnit(unit, Be16(b + 10));
            return resolution;
        }
        at += length;
    }
    return resolution;
}

PictureResolution ReadPng(const File &file)
{
    PictureResolution resolution;
    unsigned char b[17];
    if (!file.Read(0, 8, b) || std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) != 0)
        return resolution;
    uint64_t at = 8;
    for (int chunks = 0; chunks < 10000; ++chunks) {
        if (!file.Read(at, 8, b))
            return resolution;
        const uint32_t length = Be32(b);
        if (std::memcmp(b + 4, "IDAT", 4) == 0 || std::memcmp(b + 4, "IEND", 4) == 0)
            return resolution; // pHYs comes before the picture data
        if (std::memcmp(b + 4, "pHYs", 4) == 0) {
            // Unit 1 is the metre; otherwise the numbers give only the pixel's proportions and the
            // defaults stay.
            if (length >= 9 && file.Read(at + 8, 9, b) && b[8] == 1) {
                resolution.dpiX = DpiFromPixelsPerMetre(Be32(b));
                resolution.dpiY = DpiFromPixelsPerMetre(Be32(b + 4));
            }
            return resolution;
        }
        // The length covers the data alone; 12 adds the length, type and checksum fields, so a
        // 9-byte chunk advances 21.
        at += 12 + uint64_t(length);
    }
    return resolution;
}

PictureResolution ReadBmp(const File &file)
{
    PictureResolution resolution;
    unsigned char b[46];
    // Info headers under 40 bytes, such as the 12-byte one, have no density fields.
    if (!file.Read(0, 18, b) || b[0] != 'B' || b[1] != 'M' || Le32(b + 14) < 40 || !file.Read(0, 46, b))
        return resolution;
    resolution.dpiX = DpiFromPixelsPerMetre(int32_t(Le32(b + 38)));
    resolution.dpiY = DpiFromPixelsPerMetre(int32_t(Le32(b + 42)));
    return resolution;
}

PictureResolution ReadTiff(const File &file)
{
    PictureResolution resolution;
    unsigned char b[12];
    if (!file.Read(0, 8, b))
        return resolution;
    const bool little = b[0] == 'I';
    if (!((little && b[1] == 'I') || (!little && b[0] == 'M' && b[1] == 'M')))
        return resolution;
    auto u16 = [little](const unsigned char *p) { return little ? Le16(p) : Be16(p); };
    auto u32 = [little](const unsigned char *p) { return little ? Le32(p) : Be32(p); };
    if (u16(b + 2) != 42)
        return resolution;
    const uint64_t ifd = u32(b + 4);
    if (ifd < 8 || !file.Read(ifd, 2, b))
        return resolution;
    const uint32_t entries = u16(b);
    // Zero stands for a missing density or a zero denominator; DpiOfUnit turns it into the
    // default.
    double x = 0, y = 0;
    int unit = 2; // inches unless the file says otherwise
    for (uint32_t i = 0; i < entries && i < 4096; ++i) {
        if (!file.Read(ifd + 2 + uint64_t(i) * 12, 12, b))
            return resolution;
        const uint32_t tag = u16(b), type = u16(b + 2);
        if (tag == 296 && type == 3) {
            unit = int(u16(b + 8));
        } else if ((tag == 282 || tag == 283) && type == 5) {
            unsigned char rational[8];
            // A rational takes eight bytes and the entry's value field four, so the field holds an
            // offset. A bad one loses this axis only.
            if (!file.Read(u32(b + 8), 8, rational))
                continue;
            const uint32_t denominator = u32(rational + 4);
            const double value = denominator ? double(u32(rational)) / denominator : 0;
            (tag == 282 ? x : y) = value;
        }
    }
    // The TIFF unit numbers: 2 inch, 3 centimetre.
    const int dpiUnit = unit == 2 ? 1 : unit == 3 ? 2 : 0;
    // Converted after the loop because the unit entry may follow the densities. With unit 3,
    // 1181/10 is 118.1 per centimetre, so SaneDpi gets about 299.97.
    resolution.dpiX = DpiOfUnit(dpiUnit, x);
    resolution.dpiY = DpiOfUnit(dpiUnit, y);
    return resolution;
}

} // namespace

PictureResolution PictureResolution::Read(const std::string &path, ImageType type)
{
    File file;
    // O_NONBLOCK keeps a FIFO from waiting for a writer before fstat can reject it.
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info
    {
    };
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    if (type == ImageType::None) {
        unsigned char b[18] = {};
        size_t n = 0;
        // Longest first, as Read is all or nothing: a 10-byte file fails at 18 and is judged by 8.
        for (const size_t tried : {sizeof b, size_t(8), size_t(4)}) {
            if (file.Read(0, tried, b)) {
                n = tried;
                break;
            }
        }
        type = n ? DetectImageType(b, n) : ImageType::None;
    }
    switch (type) {
    case ImageType::Jpeg:
        return ReadJpeg(file);
    case ImageType::Png:
        return ReadPng(file);
    case ImageType::Bmp:
        return ReadBmp(file);
    case ImageType::Tiff:
        return ReadTiff(file);
    default:
        return {};
    }
}

} // namespace core
