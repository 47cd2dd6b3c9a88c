/*
 * Checks how a path's extension selects an image type and a PDF type name, then how loading by
 * extension copes with misleading names. The first test is a plain table; the second writes one
 * PNG, copies it under other names and loads each copy.
 */
#include "common/TestSupport.h"
#include "imagekit/ImageTypes.h"
#include "imagekit/Picture.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(ImageTypeOfPath, ExtensionsAndTheirTypes)
{
    struct Row
    {
        const char *path;
        // Held as a number, so renumbering the enumerators fails the test too.
        int type;
        // Null means the function must return a null string, not just an empty one.
        const char *pdf;
    };
    const Row rows[] = {
        {"scan.Jpeg", 3, "jpeg"},
        {"/a/b/photo.JPG", 3, "jpeg"},
        {"x.bmp", 1, "bmp"},
        {"x.PNG", 4, "png"},
        {"x.tif", 6, "tiff"},
        {"x.tiff", 6, "tiff"},
        {"TIF", 6, "tiff"},          // no dot: the whole text is compared
        {"/data/a.b/file", 0, nullptr}, // the last dot of the whole path, folders included
        {"x.gif", 0, nullptr},
        {"x.jpg.txt", 0, nullptr},
        {"x.", 0, nullptr},
        {"", 0, nullptr},
        {"图片.JpG", 3, "jpeg"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        const QString path = QString::fromUtf8(row.path);
        EXPECT_EQ(static_cast<int>(imagekit::ImageTypeOfPath(path)), row.type);
        EXPECT_EQ(imagekit::PdfImageTypeName(path), row.pdf ? QString::fromLatin1(row.pdf) : QString());
        // QString treats null and empty as equal, so the comparison above would accept an empty
        // result where null is required.
        EXPECT_EQ(imagekit::PdfImageTypeName(path).isNull(), row.pdf == nullptr);
    }
}

TEST(LoadImageByExtension, FallsBackToTheContentWhenTheExtensionLies)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("types"));
    // Unequal sides let the size checks below catch swapped width and height.
    imagekit::Picture original(4, 3, 24);
    ASSERT_TRUE(original.Save(folder + QStringLiteral("/real.png"), core::ImageType::Png));
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/real.png"), folder + QStringLiteral("/lying.jpg")));
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/real.png"), folder + QStringLiteral("/noext")));

    for (const char *name : {"real.png", "lying.jpg", "noext"}) {
        SCOPED_TRACE(name);
        imagekit::Picture loaded;
        EXPECT_TRUE(imagekit::LoadImageByExtension(folder + QLatin1Char('/') + QLatin1String(name), loaded));
        EXPECT_EQ(loaded.Width(), 4);
        EXPECT_EQ(loaded.Height(), 3);
    }
    testsupport::WriteFile(folder + QStringLiteral("/garbage.jpg"), "not a picture at all");
    // Shared by both failing loads, and must still be invalid after them.
    imagekit::Picture none;
    EXPECT_FALSE(imagekit::LoadImageByExtension(folder + QStringLiteral("/garbage.jpg"), none));
    EXPECT_FALSE(imagekit::LoadImageByExtension(folder + QStringLiteral("/missing.png"), none));
    EXPECT_FALSE(none.IsValid());
}

} // namespace
