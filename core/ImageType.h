#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The picture file types the program reads and writes, with their codes (stored in
// settings and passed across the engines' interfaces) and names, in one table.
namespace core {

enum class ImageType { None = 0, Bmp = 1, Jpeg = 3, Png = 4, Tiff = 6 };

struct ImageTypeInfo
{
    ImageType type;
    // The PDF library's name of the type (also the name of its fuzz target).
    std::string_view pdfName;
    // File name extensions, lower case, the usual one first.
    std::array<std::string_view, 2> extensions;
};

inline constexpr ImageTypeInfo kImageTypes[] = {
    {ImageType::Jpeg, "jpeg", {"jpg", "jpeg"}},
    {ImageType::Bmp, "bmp", {"bmp", {}}},
    {ImageType::Png, "png", {"png", {}}},
    {ImageType::Tiff, "tiff", {"tif", "tiff"}},
};

// The row of a type; null for None.
constexpr const ImageTypeInfo *InfoOf(ImageType type)
{
    for (const ImageTypeInfo &row : kImageTypes)
        if (row.type == type)
            return &row;
    return nullptr;
}

// The PDF library's name of a type: "jpeg", "bmp", "png", "tiff"; empty for None.
constexpr std::string_view PdfTypeName(ImageType type)
{
    const ImageTypeInfo *row = InfoOf(type);
    return row ? row->pdfName : std::string_view();
}

// The type an extension (without the dot) names, without regard to ASCII case.
ImageType ImageTypeOfExtension(std::string_view extension);

// The type of a path by its extension: the text after the last "." of the whole path
// (the whole text when there is none), without regard to case.
ImageType ImageTypeOfPath(std::string_view path);

// The format the first bytes show (PNG, JPEG, TIFF and BigTIFF, BMP), or None.
ImageType DetectImageType(const uint8_t *data, size_t size);

} // namespace core
