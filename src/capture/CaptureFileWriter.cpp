/*
 * Saves one photograph as a new file and explains a failure in terms the user can act on.
 * CommitPhotograph encodes the picture, sends the bytes through a FileSink into a core::AtomicFile
 * and then commits it under a free name, asking the caller for another name when one is taken.
 * Error numbers are picked up close to the failing call and go to ClassifyWriteFailure, which
 * falls back on inspecting the folder.
 */
#include "CaptureFileWriter.h"

#include "core/AtomicFile.h"
#include "core/JpegCodec.h"
#include "imagekit/CoreImage.h"
#include "imagekit/ImageTypes.h"
#include "imagekit/Picture.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr size_t kWriteBuffer = 256 * 1024;

std::string Native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Writes the bytes the encoder gives while it produces them, and asks the kernel to
// start writing them out at once, so the sync at the commit has little left to wait for.
class FileSink
{
public:
    explicit FileSink(std::FILE *file) : m_file(file), m_fd(::fileno(file)) { }

    // False means the bytes were not all accepted; errno is stored at once, before another call
    // can change it.
    bool Write(const uint8_t *data, size_t size)
    {
        if (std::fwrite(data, 1, size, m_file) != size) {
            m_error = errno;
            return false;
        }
        m_written += off_t(size);
        constexpr off_t kWritebackStep = 512 * 1024;
        // The flush comes first because the kernel can only write back what has left the stdio
        // buffer. With chunks of 200 KiB the third call reaches 600 KiB and schedules bytes 0 to
        // 600 KiB. The request's result is ignored, since it only gives the writeback a head start
        // and does not make the data durable.
        if (m_written - m_scheduled >= kWritebackStep) {
            if (std::fflush(m_file) != 0) {
                m_error = errno;
                return false;
            }
            ::sync_file_range(m_fd, m_scheduled, m_written - m_scheduled, SYNC_FILE_RANGE_WRITE);
            m_scheduled = m_written;
        }
        return true;
    }
    // Pushes out the buffered rest, so that a disk filling up on the last bytes is noticed before
    // the commit.
    bool Flush()
    {
        if (std::fflush(m_file) != 0) {
            m_error = errno;
            return false;
        }
        return true;
    }
    int Error() const { return m_error; }

private:
    // Borrowed: the sink does not close it, so the file must stay open while the sink is used.
    std::FILE *m_file;
    int m_fd;
    off_t m_written = 0;
    off_t m_scheduled = 0;
    // Stays 0 when no write failed, which lets CommitPhotograph tell an encoder failure from a
    // disk failure.
    int m_error = 0;
};

QString FolderOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : path.left(slash);
}

} // namespace

// A telling error number decides alone. Others, such as 0 or EIO, lead to the folder checks, which
// describe the folder now and not at the moment of the failure.
CaptureFailure ClassifyWriteFailure(int error, const QString &folder)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return CaptureFailure::DiskFull;
    case ENOENT:
    case ENOTDIR:
        return CaptureFailure::FolderMissing;
    case EACCES:
    case EPERM:
    case EROFS:
        return CaptureFailure::NoPermission;
    case EEXIST:
        return CaptureFailure::NoFreeName;
    default:
        break;
    }
    const QFileInfo info(folder);
    if (!info.isDir())
        return CaptureFailure::FolderMissing;
    const std::string native = Native(folder);
    struct statvfs fs
    {
    };
    if (::statvfs(native.c_str(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY)
            return CaptureFailure::NoPermission;
        // f_bavail counts the blocks open to ordinary users, so a disk with only root's reserve
        // left is full here.
        if (fs.f_bavail == 0)
            return CaptureFailure::DiskFull;
    }
    // Creating an entry in a folder needs both write and search permission on it.
    if (::access(native.c_str(), W_OK | X_OK) != 0)
        return CaptureFailure::NoPermission;
    return CaptureFailure::CannotWrite;
}

CommittedFile CommitPhotograph(const imagekit::Picture &picture, const QString &path,
    const std::function<QString()> &nextName, const std::function<void(const QString &)> &beforeCommit)
{
    CommittedFile result;
    const core::ImageType type = imagekit::ImageTypeOfPath(path);
    // An empty path is how the naming code reports that no free name was found, so it gets its own
    // failure.
    if (!picture.IsValid() || path.isEmpty() || type == core::ImageType::None) {
        result.failure = path.isEmpty() ? CaptureFailure::NoFreeName : CaptureFailure::CannotWrite;
        return result;
    }
    // Encoded before anything is created for every format but JPEG, which streams.
    std::vector<uint8_t> bytes;
    if (type != core::ImageType::Jpeg && !picture.SaveMemory(bytes, type)) {
        result.failure = CaptureFailure::CannotWrite;
        return result;
    }

    core::AtomicFile file;
    std::string error;
    // Cleared so that an older error number is not taken for the reason if Create fails without
    // setting one.
    errno = 0;
    if (!file.Create(Native(path), error)) {
        result.failure = ClassifyWriteFailure(errno, FolderOf(path));
        return result;
    }
    // Large writes: the encoder's small chunks gathered into few system calls.
    std::setvbuf(file.File(), nullptr, _IOFBF, kWriteBuffer);
    FileSink sink(file.File());
    bool written;
    if (type == core::ImageType::Jpeg) {
        const imagekit::ImageView view(picture.View(), false);
        written = !view.IsNull()
            && core::EncodeJpeg(view.View(), picture.DpiX(), picture.DpiY(), picture.JpegQuality(),
                [&sink](const uint8_t *data, size_t size) { return sink.Write(data, size); });
    } else {
        written = sink.Write(bytes.data(), bytes.size());
    }
    if (!written || !sink.Flush()) {
        // Without a stored error the encoder or the view failed, and the folder is not examined.
        const int failure = sink.Error();
        file.Discard();
        result.failure = failure ? ClassifyWriteFailure(failure, FolderOf(path)) : CaptureFailure::CannotWrite;
        return result;
    }

    if (beforeCommit)
        beforeCommit(path);
    std::string committed;
    // Cleared after beforeCommit, which may have left an error number of its own.
    errno = 0;
    const bool ok = file.CommitWithoutReplacing(
        error,
        [&]() -> std::string {
            // Called for another name when one is taken. CaptureSession reserves a new counter
            // number on each call; an empty answer ends the attempts.
            const QString next = nextName ? nextName() : QString();
            if (!next.isEmpty() && beforeCommit)
                beforeCommit(next);
            return next.isEmpty() ? std::string() : Native(next);
        },
        committed);
    if (!ok) {
        result.failure = ClassifyWriteFailure(errno, FolderOf(path));
        return result;
    }
    core::SyncFolderOf(committed);
    // The name reported is the committed one, which may differ from path after a collision.
    result.path = QFile::decodeName(QByteArray::fromStdString(committed));
    return result;
}
