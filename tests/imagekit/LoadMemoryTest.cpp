// What loading a file costs before it is known to be a picture. A click on any file in
// the file list loads it for the property pane on the window's thread; a large file
// that is none (a recording) must be refused after its first bytes, without room made
// for the whole of it. The program's allocations are watched here, so this is a
// program of its own.

#include "common/TestSupport.h"
#include "imagekit/ImageTypes.h"
#include "imagekit/Picture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

// The largest single allocation made on the watching thread while it watches.
thread_local bool t_watching = false;
std::atomic<size_t> g_largest {0};

void *Allocate(size_t size)
{
    if (t_watching) {
        size_t largest = g_largest.load();
        while (size > largest && !g_largest.compare_exchange_weak(largest, size)) { }
    }
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void *operator new(size_t size) { return Allocate(size); }
void *operator new[](size_t size) { return Allocate(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
void operator delete[](void *p, size_t) noexcept { std::free(p); }

namespace {

// A sparse file of the given size that starts with these bytes: it takes no room on
// the disk, but a reader that sizes a buffer for it sees all of it.
bool MakeSparseFile(const QString &path, const QByteArray &start, off_t size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate(fd, size) == 0 && ::pwrite(fd, start.constData(), size_t(start.size()), 0) == start.size();
    ::close(fd);
    return ok;
}

TEST(PictureLoadMemory, ALargeFileThatIsNoPictureIsRefusedAfterItsFirstBytes)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("load-memory"));
    constexpr off_t kSize = off_t(256) << 20;
    // An MP4 recording's first box, and a file of nothing but zeros.
    const QByteArray mp4 = QByteArrayLiteral("\0\0\0\x20" "ftypisom\0\0\x02\0isomiso2avc1mp41");
    struct Row
    {
        const char *name;
        QByteArray start;
    };
    const std::vector<Row> rows = {
        {"recording.mp4", mp4},
        {"recording.jpg", mp4},   // a picture's name on something else
        {"zeros.png", QByteArray(16, '\0')},
        {"zeros.tif", QByteArray(16, '\0')},
        {"text.bmp", QByteArrayLiteral("BM is not enough: a letter, then text")},
        // A picture's header, but beyond the decode limits: 60000 x 60000 pixels.
        {"huge.png", QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x02\0\0\0")},
    };
    constexpr size_t kAllowed = 1 << 20;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(row.name);
        ASSERT_TRUE(MakeSparseFile(path, row.start, kSize));
        for (const bool grey : {false, true}) {
            SCOPED_TRACE(grey ? "grey" : "as it is");
            imagekit::Picture picture;
            g_largest = 0;
            t_watching = true;
            const bool loaded = grey ? imagekit::LoadGreyImageByExtension(path, picture)
                                     : imagekit::LoadImageByExtension(path, picture);
            t_watching = false;
            EXPECT_FALSE(loaded);
            EXPECT_LT(g_largest.load(), kAllowed) << "bytes allocated at once";
        }
        QFile::remove(path);
    }
}

// A picture still loads whole, with room made for what it holds.
TEST(PictureLoadMemory, APictureStillLoads)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("load-memory"));
    imagekit::Picture picture(120, 80, 24);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width() * 3; ++x)
            picture.ScanLine(y)[x] = uint8_t(x + y);
    for (const auto &[name, type] : {std::pair{"a.jpg", core::ImageType::Jpeg}, std::pair{"a.png", core::ImageType::Png},
                                     std::pair{"a.bmp", core::ImageType::Bmp}, std::pair{"a.tif", core::ImageType::Tiff},
                                     std::pair{"png-named.jpg", core::ImageType::Png}}) {
        SCOPED_TRACE(name);
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(name);
        ASSERT_TRUE(picture.Save(path, type));
        imagekit::Picture loaded;
        ASSERT_TRUE(imagekit::LoadImageByExtension(path, loaded));
        EXPECT_EQ(loaded.Width(), 120);
        EXPECT_EQ(loaded.Height(), 80);
    }
}

} // namespace
