#pragma once

#include "core/ImageType.h"

#include <QString>

namespace imagekit {

class Picture;

// The image type of a path by its extension: the text after the last "." of the whole
// path (the whole text when there is none), without regard to case: JPG/JPEG Jpeg,
// BMP Bmp, PNG Png, TIF/TIFF Tiff, anything else None (core::kImageTypes).
core::ImageType ImageTypeOfPath(const QString &path);
// The same comparison giving the PDF library's type name: "jpeg", "bmp", "png",
// "tiff", or a null string.
QString PdfImageTypeName(const QString &path);
// Loads the file with the type its extension names; when that type is None or the load
// fails, once more with the format detected from the content.
bool LoadImageByExtension(const QString &path, Picture &picture);
// The same, followed by the conversion to 8-bit grey (Picture::LoadGrey).
bool LoadGreyImageByExtension(const QString &path, Picture &picture);

} // namespace imagekit
