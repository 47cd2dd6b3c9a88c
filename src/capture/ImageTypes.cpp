/*
 * Maps a path's extension to an image type or a PDF type name through one table, ignoring case.
 * Both loaders share one helper and differ only in the Picture method passed to it, so their
 * fallback stays the same.
 */
#include "ImageTypes.h"

#include "imagekit/Picture.h"

namespace {

struct ExtensionType
{
    const char *extension;
    int type;
    const char *pdfName;
};

constexpr ExtensionType kExtensions[] = {
    {"JPG", kImageTypeJpeg, "jpeg"}, {"JPEG", kImageTypeJpeg, "jpeg"}, {"BMP", kImageTypeBmp, "bmp"},
    {"PNG", kImageTypePng, "png"},   {"TIF", kImageTypeTiff, "tiff"},  {"TIFF", kImageTypeTiff, "tiff"},
};

const ExtensionType *Lookup(const QString &path)
{
    // With no dot, lastIndexOf gives -1 and mid(0) keeps the whole path, so a file named just
    // "png" counts as PNG. For "a.b/scan" the text compared is "b/scan", which matches no row.
    const QString extension = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
    for (const ExtensionType &row : kExtensions)
        if (extension.compare(QLatin1String(row.extension), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

// The type the extension names first; when that is none or fails, the content decides.
bool LoadByExtension(const QString &path, Picture &picture, bool (Picture::*load)(const QString &, int))
{
    const int type = ImageTypeOfPath(path);
    if (type != kImageTypeNone && (picture.*load)(path, type))
        return true;
    return (picture.*load)(path, kImageTypeNone);
}

} // namespace

int ImageTypeOfPath(const QString &path)
{
    const ExtensionType *row = Lookup(path);
    return row ? row->type : kImageTypeNone;
}

// Empty for an extension outside the table.
QString PdfImageTypeName(const QString &path)
{
    const ExtensionType *row = Lookup(path);
    return row ? QString::fromLatin1(row->pdfName) : QString();
}

bool LoadImageByExtension(const QString &path, Picture &picture)
{
    return LoadByExtension(path, picture, &Picture::Load);
}

bool LoadGreyImageByExtension(const QString &path, Picture &picture)
{
    return LoadByExtension(path, picture, &Picture::LoadGrey);
}
