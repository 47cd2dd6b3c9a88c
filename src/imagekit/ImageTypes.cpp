/*
 * Maps a path's extension to an image type and loads files by it. Both loaders hand a Picture
 * member function to LoadByExtension, so plain and grey loading share one fallback rule.
 */
#include "ImageTypes.h"

#include "Picture.h"

namespace imagekit {

using core::ImageType;

namespace {

// The type the extension names first; when that is none or fails, the content decides.
bool LoadByExtension(const QString &path, Picture &picture, bool (Picture::*load)(const QString &, ImageType))
{
    const ImageType type = ImageTypeOfPath(path);
    if (type != ImageType::None && (picture.*load)(path, type))
        return true;
    // Picture clears itself at the start of a load, so nothing from a failed first attempt
    // remains.
    return (picture.*load)(path, ImageType::None);
}

} // namespace

ImageType ImageTypeOfPath(const QString &path)
{
    return core::ImageTypeOfPath(path.toStdString());
}

QString PdfImageTypeName(const QString &path)
{
    const std::string_view name = core::PdfTypeName(ImageTypeOfPath(path));
    // The length is passed along because a string_view need not end in a null character.
    return name.empty() ? QString() : QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

bool LoadImageByExtension(const QString &path, Picture &picture)
{
    return LoadByExtension(path, picture, &Picture::Load);
}

bool LoadGreyImageByExtension(const QString &path, Picture &picture)
{
    return LoadByExtension(path, picture, &Picture::LoadGrey);
}

} // namespace imagekit
