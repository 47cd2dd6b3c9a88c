/*
 * Finds a picture's type either from its name, through the extensions in kImageTypes, or from its
 * leading bytes. The two routes are independent, so they can disagree about a misnamed file.
 */
#include "core/ImageType.h"

#include <algorithm>
#include <initializer_list>

namespace core {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // Folds only A to Z, whatever the locale; other bytes must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

ImageType ImageTypeOfExtension(std::string_view extension)
{
    // Types with one extension leave the second slot empty; without the empty test, a path ending
    // in a dot would match Bmp.
    for (const ImageTypeInfo &row : kImageTypes)
        for (std::string_view known : row.extensions)
            if (!known.empty() && EqualsIgnoringCase(extension, known))
                return row.type;
    return ImageType::None;
}

ImageType ImageTypeOfPath(std::string_view path)
{
    const size_t dot = path.rfind('.');
    // Directories are not split off: "a.png/scan" yields "png/scan", which matches nothing.
    return ImageTypeOfExtension(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

ImageType DetectImageType(const uint8_t *data, size_t size)
{
    if (!data)
        return ImageType::None;
    auto startsWith = [&](std::initializer_list<uint8_t> magic) {
        return size >= magic.size() && std::equal(magic.begin(), magic.end(), data);
    };
    if (startsWith({0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a}))
        return ImageType::Png;
    if (startsWith({0xff, 0xd8, 0xff}))
        return ImageType::Jpeg;
    // II marks little-endian and MM big-endian files; 42 is classic TIFF, 43 BigTIFF.
    if (startsWith({'I', 'I', 42, 0}) || startsWith({'M', 'M', 0, 42}) || startsWith({'I', 'I', 43, 0})
        || startsWith({'M', 'M', 0, 43}))
        return ImageType::Tiff;
    // Two letters are weak evidence, so a minimum length is required too.
    if (startsWith({'B', 'M'}) && size >= 18)
        return ImageType::Bmp;
    return ImageType::None;
}

} // namespace core
