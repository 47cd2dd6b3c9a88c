#pragma once

#include "core/ImageType.h"

#include <string>

namespace core {

// The resolution a picture file states, in dots per inch, read from its header without
// decoding the picture, as the codecs read it when they decode: JPEG's JFIF density,
// PNG's pHYs, BMP's pixels per metre, TIFF's XResolution and YResolution with their
// unit. A file that states none, states an absurd one, or cannot be read gives
// kDefaultDpi (96) on that axis, as a decoded picture would. type names the format to
// read (None: the format the content shows). Plain function, any thread.
struct PictureResolution
{
    int dpiX = 96;
    int dpiY = 96;

    static PictureResolution Read(const std::string &path, ImageType type = ImageType::None);
};

} // namespace core
