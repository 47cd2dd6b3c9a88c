#include "GeneratedPictures.h"

#include "WindowBarGlyphs.h"

namespace {
// Add a picture: write its painter, add a row here and its number to resources/Pictures.cmake.
constexpr GeneratedPicture kPictures[] = {
    {3, 21, 88, DrawCloseGlyphs},
    {132, 25, 264, DrawFrameGlyphs},
};
} // namespace

std::span<const GeneratedPicture> GeneratedPictures()
{
    return kPictures;
}
