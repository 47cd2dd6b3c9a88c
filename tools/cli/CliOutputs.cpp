/*
 * Guards the files the commands write. The checks return a sentence for the user, or an empty
 * string when nothing stands in the way, and they change nothing on disk. The output check goes
 * from the name alone, to a comparison with each picture, to the content of a file already there.
 * Writing goes through a temporary file that takes its final name once all the bytes are in it.
 */
#include "CliOutputs.h"

#include "CliArguments.h"
#include "core/AtomicFile.h"
#include "core/PictureHeader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True when both names lead to the same file, or (for one not there yet) spell the same path.
bool SameFile(const QString &a, const QString &b)
{
    struct stat first
    {
    };
    struct stat second
    {
    };
    // Device and inode together identify a file, so a symbolic link, a hard link or another
    // spelling of a picture's name still counts as the same file. When either name cannot be
    // looked up, the cleaned absolute paths are compared instead.
    if (::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// True when the file at path starts as a PDF document does.
bool StartsAsPdf(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char start[5] = {};
    const ssize_t n = ::read(fd, start, sizeof start);
    ::close(fd);
    return n == 5 && std::equal(start, start + 5, "%PDF-");
}

} // namespace

QString PdfOutputProblem(const QString &output, const QStringList &pictures)
{
    const QString shown = EscapeField(output);
    if (!output.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return QStringLiteral("the output %1 does not end in .pdf; nothing was written "
                              "(the output name comes first: tervio-cli pdf OUT.pdf PICTURE...)")
            .arg(shown);
    for (const QString &picture : pictures) {
        if (SameFile(output, picture))
            return QStringLiteral("the output %1 is one of the pictures; nothing was written").arg(shown);
    }
    struct stat info
    {
    };
    // The file type is tested before the content, so a folder or a device is refused without being
    // opened. An existing empty file is accepted, as there is nothing in it to lose.
    if (::stat(QFile::encodeName(output).constData(), &info) == 0
        && (!S_ISREG(info.st_mode) || (info.st_size > 0 && !StartsAsPdf(output))))
        return QStringLiteral("the output %1 exists and is not a PDF document; nothing was written").arg(shown);
    return {};
}

QString PdfPictureProblem(const QString &picture)
{
    if (QString why = WhyUnreadable(picture); !why.isEmpty())
        return why;
    const std::optional<core::PictureHeader> header = core::PictureHeader::Read(QFile::encodeName(picture).toStdString());
    if (header && header->type == core::ImageType::Tiff && header->pages > 1)
        return QStringLiteral("a TIFF of %1 pages; only single-page pictures become pages").arg(header->pages);
    return {};
}

bool WriteBesideWithoutReplacing(const QString &folder, const QString &stem, const QString &extension,
                                 const std::string &bytes, QString &written, QString &error)
{
    int number = 0;
    const QDir dir(folder);
    const auto nameFor = [&](int n) {
        const QString name = n == 0 ? stem + QLatin1Char('.') + extension : QStringLiteral("%1-%2.%3").arg(stem).arg(n).arg(extension);
        return QFile::encodeName(dir.filePath(name)).toStdString();
    };
    core::AtomicFile file;
    std::string reason;
    std::string target;
    // number rises each time another name is asked for: with scan.txt and scan-1.txt taken, the
    // third try is scan-2.txt. target receives the name finally used, which may differ from
    // nameFor(0).
    const bool ok = file.Create(nameFor(0), reason) && std::fwrite(bytes.data(), 1, bytes.size(), file.File()) == bytes.size()
                    && file.CommitWithoutReplacing(reason, [&] { return nameFor(++number); }, target);
    if (!ok) {
        error = QString::fromStdString(reason);
        return false;
    }
    written = QFile::decodeName(target.c_str());
    return true;
}
