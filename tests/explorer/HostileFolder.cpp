/*
 * Builds a folder of awkward entries for file list tests, using Qt for plain files and POSIX calls
 * for the links and the FIFO. Helpers make the oversized PNG header and the links, and the caller
 * gets back the names it should expect to see.
 */
#include "HostileFolder.h"

#include "common/TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace explorertest {

namespace {

// A PNG signature and IHDR chunk for a 30000 x 30000 picture, and nothing after it.
QByteArray HugePngHeader()
{
    // Lengths are given explicitly here and below because a zero byte would end a plain C string
    // early.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr("IHDR");
    char number[4];
    qToBigEndian<quint32>(30000, number);
    ihdr.append(number, 4).append(number, 4);
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    // The chunk's length counts only its data, not the IHDR type: 4 bytes of width, 4 of height
    // and 5 more make 13.
    qToBigEndian<quint32>(13, number);
    png.append(number, 4).append(ihdr).append("\0\0\0\0", 4);
    return png;
}

void Link(const QString &target, const QString &link)
{
    // symlink does not require its target to exist, which is what makes the dangling link and the
    // loop possible.
    if (symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        ADD_FAILURE() << "could not make the link " << link.toStdString();
}

} // namespace

QStringList MakeHostileFolder(const QString &folder)
{
    QDir().mkpath(folder);
    const auto at = [&](const char *name) { return folder + QLatin1Char('/') + QString::fromUtf8(name); };
    testsupport::WriteFile(at("empty.jpg"), {});
    testsupport::WriteFile(at("huge.png"), HugePngHeader());
    testsupport::WriteFile(at("notes.jpg"), "this is text, not a picture\n");
    QDir().mkpath(at("folder.png"));
    testsupport::WriteFile(at("locked.jpg"), "secret");
    // Taken away only after writing, as the file could not be opened for writing afterwards.
    QFile::setPermissions(at("locked.jpg"), QFileDevice::Permissions());
    mkfifo(QFile::encodeName(at("pipe.jpg")).constData(), 0600);
    Link(at("nowhere.jpg"), at("dangling.jpg"));
    Link(at("loop-b.jpg"), at("loop-a.jpg"));
    Link(at("loop-a.jpg"), at("loop-b.jpg"));
    Link(folder, at("self"));
    testsupport::WriteFile(at(".hidden.jpg"), "h");
    QImage good(4, 3, QImage::Format_RGB888);
    good.fill(QColor(10, 200, 30));
    good.save(at("good.jpg"), "JPEG");
    // Left out are folder.png, the link self, which leads to a folder, and .hidden.jpg.
    return {QStringLiteral("dangling.jpg"), QStringLiteral("empty.jpg"),  QStringLiteral("good.jpg"),
            QStringLiteral("huge.png"),     QStringLiteral("locked.jpg"), QStringLiteral("loop-a.jpg"),
            QStringLiteral("loop-b.jpg"),   QStringLiteral("notes.jpg"),  QStringLiteral("pipe.jpg")};
}

} // namespace explorertest
