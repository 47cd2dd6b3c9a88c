#include "PictureHeader.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <memory>
#include <vector>

namespace core {

namespace {

// Reads n bytes at an offset of the file or buffer; false when they are not all there.
using ByteSource = std::function<bool(uint64_t offset, size_t n, unsigned char *out)>;

uint32_t Be16(const unsigned char *b) { return uint32_t(b[0]) << 8 | b[1]; }
uint32_t Be32(const unsigned char *b) { return Be16(b) << 16 | Be16(b + 2); }
uint32_t Le16(const unsigned char *b) { return uint32_t(b[1]) << 8 | b[0]; }
uint32_t Le32(const unsigned char *b) { return Le16(b + 2) << 16 | Le16(b); }

bool SizeOk(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= PictureHeader::kMaxSide && height <= PictureHeader::kMaxSide;
}

ImageType DetectType(const ByteSource &read)
{
    // As many of the first bytes as the file has, up to what the detection looks at.
    unsigned char b[18];
    for (const size_t n : {sizeof b, size_t(8), size_t(4)})
        if (read(0, n, b))
            return DetectImageType(b, n);
    return ImageType::None;
}

std::optional<PictureHeader> ParseJpeg(const ByteSource &read)
{
    unsigned char b[16];
    if (!read(0, 2, b) || b[0] != 0xFF || b[1] != 0xD8)
        return std::nullopt;
    PictureHeader header;
    header.type = ImageType::Jpeg;
    bool sawExif = false;
    uint64_t at = 2;
    for (int markers = 0; markers < 100000; ++markers) {
        // A marker is 0xFF and its code; further 0xFF bytes before the code are fill.
        if (!read(at, 2, b) || b[0] != 0xFF)
            return std::nullopt;
        const unsigned char code = b[1];
        if (code == 0xFF) {
            ++at;
            continue;
        }
        at += 2;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue;   // markers without a segment
        if (code == 0xD9 || code == 0xDA)
            return std::nullopt;   // end of picture or scan data before any frame header
        if (!read(at, 2, b))
            return std::nullopt;
        const uint32_t length = Be16(b);
        if (length < 2)
            return std::nullopt;
        if (code == 0xEE && length >= 14 && read(at + 2, 5, b) && std::memcmp(b, "Adobe", 5) == 0)
            header.adobeMarker = true;
        if (code == 0xE1 && !sawExif && length >= 2 + 6 && read(at + 2, 6, b) && std::memcmp(b, "Exif\0\0", 6) == 0) {
            // The first EXIF block tells how the picture is to be turned.
            sawExif = true;
            std::vector<unsigned char> exif(length - 2);
            if (read(at + 2, exif.size(), exif.data()))
                header.orientation = ExifOrientation(exif.data(), exif.size());
        }
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            // Only Huffman baseline, extended and progressive frames of 8 bits can be
            // carried as DCTDecode data.
            if (code > 0xC2 || length < 8 || !read(at + 2, 6, b) || b[0] != 8)
                return std::nullopt;
            header.height = int(Be16(b + 1));
            header.width = int(Be16(b + 3));
            header.components = b[5];
            header.bitsPerPixel = 8 * header.components;
            if (!SizeOk(header.width, header.height) || (header.components != 1 && header.components != 3 && header.components != 4))
                return std::nullopt;
            return header;
        }
        at += length;
    }
    return std::nullopt;
}

std::optional<PictureHeader> ParsePng(const ByteSource &read)
{
    unsigned char b[26];
    if (!read(0, 26, b) || std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0)
        return std::nullopt;
    PictureHeader header;
    header.type = ImageType::Png;
    const uint32_t width = Be32(b + 16), height = Be32(b + 20);
    if (!SizeOk(width, height))
        return std::nullopt;
    header.width = int(width);
    header.height = int(height);
    // Samples per pixel by colour type: grey, -, RGB, palette, grey and alpha, -, RGBA.
    static constexpr int kSamples[7] = {1, 0, 3, 1, 2, 0, 4};
    const int colourType = b[25];
    header.bitsPerPixel = colourType < 7 ? b[24] * kSamples[colourType] : 0;
    return header;
}

std::optional<PictureHeader> ParseBmp(const ByteSource &read)
{
    unsigned char b[30];
    if (!read(0, 18, b) || b[0] != 'B' || b[1] != 'M')
        return std::nullopt;
    const uint32_t infoSize = Le32(b + 14);
    int64_t width = 0, height = 0;
    int bits = 0;
    if (infoSize == 12) {
        if (!read(14, 12, b + 14))
            return std::nullopt;
        width = Le16(b + 18);
        height = Le16(b + 20);
        bits = int(Le16(b + 24));
    } else if (infoSize >= 40) {
        if (!read(14, 16, b + 14))
            return std::nullopt;
        width = int32_t(Le32(b + 18));
        height = int32_t(Le32(b + 22));
        bits = int(Le16(b + 28));
        if (height < 0)
            height = -height;   // rows stored top-down
    } else {
        return std::nullopt;
    }
    if (!SizeOk(width, height))
        return std::nullopt;
    PictureHeader header;
    header.type = ImageType::Bmp;
    header.width = int(width);
    header.height = int(height);
    header.bitsPerPixel = bits;
    return header;
}

std::optional<PictureHeader> ParseTiff(const ByteSource &read)
{
    unsigned char b[12];
    if (!read(0, 8, b))
        return std::nullopt;
    const bool little = b[0] == 'I';
    if (!((little && b[1] == 'I') || (!little && b[0] == 'M' && b[1] == 'M')))
        return std::nullopt;
    auto u16 = [little](const unsigned char *p) { return little ? Le16(p) : Be16(p); };
    auto u32 = [little](const unsigned char *p) { return little ? Le32(p) : Be32(p); };
    if (u16(b + 2) != 42)
        return std::nullopt;
    const uint64_t ifd = u32(b + 4);
    if (ifd < 8 || !read(ifd, 2, b))
        return std::nullopt;
    const uint32_t entries = u16(b);
    int64_t width = 0, height = 0;
    // A picture without these tags has one sample of one bit per pixel.
    int64_t bitsPerSample = 1, samplesPerPixel = 1;
    for (uint32_t i = 0; i < entries; ++i) {
        if (!read(ifd + 2 + uint64_t(i) * 12, 12, b))
            return std::nullopt;
        const uint32_t tag = u16(b), type = u16(b + 2), count = u32(b + 4);
        if (tag == 258 && type == 3 && count > 2) {
            // One size for each sample, kept elsewhere when they do not fit the entry;
            // the first stands for all.
            unsigned char first[2];
            if (read(u32(b + 8), 2, first))
                bitsPerSample = u16(first);
            continue;
        }
        if (tag != 256 && tag != 257 && tag != 258 && tag != 277)
            continue;
        // SHORT (3) or LONG (4), the first value held in the entry itself.
        const int64_t value = type == 3 ? int64_t(u16(b + 8)) : type == 4 ? int64_t(u32(b + 8)) : -1;
        switch (tag) {
        case 256: width = value; break;
        case 257: height = value; break;
        case 258: bitsPerSample = value; break;
        default: samplesPerPixel = value; break;
        }
    }
    if (!SizeOk(width, height))
        return std::nullopt;
    PictureHeader header;
    header.type = ImageType::Tiff;
    header.width = int(width);
    header.height = int(height);
    if (bitsPerSample > 0 && bitsPerSample <= 64 && samplesPerPixel > 0 && samplesPerPixel <= 16)
        header.bitsPerPixel = int(bitsPerSample * samplesPerPixel);
    // The chain of directories, one per page; a chain that loops or runs off the file ends there.
    std::set<uint64_t> seen {ifd};
    uint64_t at = ifd;
    uint32_t count = entries;
    while (header.pages < PictureHeader::kMaxPages) {
        unsigned char next[4];
        if (!read(at + 2 + uint64_t(count) * 12, 4, next))
            break;
        const uint64_t following = u32(next);
        if (following < 8 || !seen.insert(following).second || !read(following, 2, b))
            break;
        at = following;
        count = u16(b);
        ++header.pages;
    }
    return header;
}

std::optional<PictureHeader> ParseAs(ImageType type, const ByteSource &read)
{
    switch (type) {
    case ImageType::Jpeg: return ParseJpeg(read);
    case ImageType::Png: return ParsePng(read);
    case ImageType::Bmp: return ParseBmp(read);
    case ImageType::Tiff: return ParseTiff(read);
    default: return std::nullopt;
    }
}

std::optional<PictureHeader> ParseWith(const ByteSource &read, ImageType typeHint)
{
    if (typeHint != ImageType::None)
        if (auto header = ParseAs(typeHint, read))
            return header;
    const ImageType detected = DetectType(read);
    if (detected == ImageType::None || detected == typeHint)
        return std::nullopt;
    return ParseAs(detected, read);
}

struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};

} // namespace

std::optional<PictureHeader> PictureHeader::Read(const std::string &path, ImageType typeHint)
{
    // Only regular files: opening a pipe would wait for a writer, a device be read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        return std::nullopt;
    }
    // Buffered by stdio, so the byte-wise marker walk of a JPEG stays cheap.
    const ByteSource read = [&file](uint64_t offset, size_t n, unsigned char *out) {
        if (offset > uint64_t(INT64_MAX) || fseeko(file.get(), off_t(offset), SEEK_SET) != 0)
            return false;
        return std::fread(out, 1, n, file.get()) == n;
    };
    return ParseWith(read, typeHint);
}

std::optional<PictureHeader> PictureHeader::Parse(const unsigned char *data, size_t size, ImageType typeHint)
{
    const ByteSource read = [data, size](uint64_t offset, size_t n, unsigned char *out) {
        if (!data || offset > size || n > size - offset)
            return false;
        std::memcpy(out, data + offset, n);
        return true;
    };
    return ParseWith(read, typeHint);
}

} // namespace core
