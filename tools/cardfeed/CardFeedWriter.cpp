/*
 * Builds a card folder inside a feed folder and publishes it with one rename. Write checks the
 * name, the text fields and the photo before it touches the disk, then fills a temporary folder
 * within the feed and moves that to the card's final name. The static helpers supply made-up
 * fields, a drawn photo and a name from the clock, so a caller can lay a card without any input of
 * its own. The feed path is the only state kept between calls.
 */
#include "CardFeedWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kPrivateFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// QSaveFile collects the bytes in a temporary file that commit renames to path. The mode is set
// before the write, so personal data never sits in a file with wider permissions. A short write
// returns before commit, and the destructor then drops the temporary file. Empty bytes still give
// an empty file, as write returns 0 and the size is 0.
bool WritePrivateFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kPrivateFile) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace

CardTextFields CardFeedWriter::DemoFields()
{
    CardTextFields f;
    f[CardTextField::Name] = QStringLiteral("演示样卡");
    f[CardTextField::Sex] = QStringLiteral("1");
    f[CardTextField::Nation] = QStringLiteral("01");
    f[CardTextField::BirthDate] = QStringLiteral("20000101");
    f[CardTextField::Address] = QStringLiteral("示例省演示市样例路1号（虚构地址）");
    f[CardTextField::IdNumber] = QStringLiteral("000000200001010000");
    f[CardTextField::Authority] = QStringLiteral("演示市公安局（虚构）");
    f[CardTextField::ValidFrom] = QStringLiteral("20200101");
    f[CardTextField::ValidTo] = QStringLiteral("20400101");
    return f;
}

imagekit::Picture CardFeedWriter::MakeStandInPhoto()
{
    constexpr int kWidth = 102;
    constexpr int kHeight = 126;
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    for (int y = 0; y < kHeight; ++y) {
        // Qt pads each row to a multiple of four bytes: 102 pixels take 306 bytes but occupy 308,
        // so every row is fetched by scanLine.
        uchar *row = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            // Each pair is a distance from an ellipse's centre in units of its half axes, so a sum
            // of squares up to 1 is inside. The head covers rows 21 to 75; the shoulders' centre,
            // row 130, lies below the picture, so just their top from row 88 shows.
            const double hx = (x - 51.0) / 22.0, hy = (y - 48.0) / 27.0; // head
            const double sx = (x - 51.0) / 46.0, sy = (y - 130.0) / 42.0; // shoulders
            const bool person = hx * hx + hy * hy <= 1.0 || sx * sx + sy * sy <= 1.0;
            row[3 * x + 0] = person ? 110 : 200;
            row[3 * x + 1] = person ? 110 : 225;
            row[3 * x + 2] = person ? 120 : 250;
        }
    }
    return imagekit::Picture(image, 350, 350);
}

QString CardFeedWriter::DefaultCardName()
{
    // The milliseconds keep cards made shortly after one another apart; on a clash Write refuses
    // the second card.
    return QStringLiteral("card-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
}

bool CardFeedWriter::IsValidCardName(const QString &name)
{
    // Refusing a leading dot rules out "." and "..", and also names that HoldsCards would not
    // count.
    if (name.isEmpty() || name.size() > 100 || name.startsWith(QLatin1Char('.')))
        return false;
    // Plain ASCII ranges are compared because QChar::isLetter would let other alphabets in. With
    // no slash allowed, a name cannot point outside the feed folder.
    for (QChar c : name) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        if (!ok)
            return false;
    }
    return true;
}

bool CardFeedWriter::HoldsCards() const
{
    // Without QDir::Hidden, the ".new-" working folders of Write are not counted. QDir::System
    // adds dangling links and special files. A feed folder that does not exist gives an empty
    // list, hence false.
    return !QDir(m_feed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty();
}

bool CardFeedWriter::Write(
    const QString &cardName, const CardTextFields &fields, const imagekit::Picture &photo, QString *error) const
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!IsValidCardName(cardName))
        return fail(QStringLiteral("invalid card name \"%1\"").arg(cardName));
    QByteArray text;
    QString textError;
    if (!MakeCardTextBlock(fields, &text, &textError))
        return fail(textError);
    if (!photo.IsValid())
        return fail(QStringLiteral("no photo"));
    // A copy, since the caller's photo is const and SetBpp changes the picture in place.
    imagekit::Picture photo24 = photo;
    if (photo24.Bpp() != 24 && !photo24.SetBpp(24))
        return fail(QStringLiteral("cannot bring the photo to 24 bits per pixel"));

    if (!QDir().mkpath(m_feed))
        return fail(QStringLiteral("cannot create the feed folder %1").arg(m_feed));
    const QString target = m_feed + QLatin1Char('/') + cardName;
    // exists follows links and is false for a dangling one, so isSymLink is asked as well.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return fail(QStringLiteral("a card named %1 is already in the feed").arg(cardName));

    // Made inside the feed so that the rename stays on one file system, where it is atomic. On an
    // early return the destructor removes the folder with whatever was written.
    QTemporaryDir work(m_feed + QStringLiteral("/.new-XXXXXX"));
    if (!work.isValid())
        return fail(QStringLiteral("cannot write into the feed folder %1").arg(m_feed));
    const QString dir = work.path() + QLatin1Char('/');
    if (!WritePrivateFile(dir + QStringLiteral("wz.txt"), text)
        || !photo24.Save(dir + QStringLiteral("zp.bmp"), core::ImageType::Bmp)
        || !QFile::setPermissions(dir + QStringLiteral("zp.bmp"), kPrivateFile)
        || !WritePrivateFile(dir + QStringLiteral("pic.wlt"), QByteArray())
        || !WritePrivateFile(dir + QStringLiteral("wx.txt"), QByteArray()))
        return fail(QStringLiteral("cannot write the card's files"));
    QFile::setPermissions(work.path(), kPrivateFolder);
    // Never replaces a card that appeared meanwhile under the same name.
    if (::renameat2(AT_FDCWD, QFile::encodeName(work.path()).constData(), AT_FDCWD,
            QFile::encodeName(target).constData(), RENAME_NOREPLACE)
        != 0)
        return fail(QStringLiteral("cannot put the card in place as %1").arg(target));
    // The folder now lives under its final name, so the destructor has nothing left to clean up.
    work.setAutoRemove(false);
    return true;
}
