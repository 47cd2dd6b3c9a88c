/*
 * Builds the input of the identity card tests and looks at what they leave behind. Card texts and
 * pictures are made in memory byte by byte, so the tests need no sample files. The rest runs the
 * feed tool, points the feed variable at a folder and puts it back afterwards, and reads folder
 * entries and permissions.
 */
#include "IdCardTestSupport.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

namespace idcardtest {

// A space in UTF-16 little-endian is 0x20 0x00, so only the even bytes are set and the odd ones
// keep their zero.
TextBlock::TextBlock() : m_bytes(256, '\0')
{
    for (int i = 0; i < m_bytes.size(); i += 2)
        m_bytes[i] = ' ';
}

// The caller must keep offset + 2 * size within the 256 bytes. A text longer than its field runs
// into the next one, and a shorter one leaves the old characters behind it.
TextBlock &TextBlock::At(int offset, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Low byte first: 张 (U+5F20) becomes 0x20 0x5F.
        m_bytes[offset + 2 * i] = static_cast<char>(c & 0xff);
        m_bytes[offset + 2 * i + 1] = static_cast<char>(c >> 8);
    }
    return *this;
}

TextBlock TypicalCard()
{
    TextBlock block;
    block.Name(QStringLiteral("张三"))
        .Sex(QStringLiteral("1"))
        .Nation(QStringLiteral("01"))
        .Birth(QStringLiteral("19900705"))
        .Address(QStringLiteral("北京市东城区示例胡同1号"))
        .IdNumber(QStringLiteral("110101199007050011"))
        .Authority(QStringLiteral("北京市公安局东城分局"))
        .ValidFrom(QStringLiteral("20100101"))
        .ValidTo(QStringLiteral("20200101"));
    return block;
}

QByteArray SolidBmp32(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    auto put32 = [](QByteArray &a, int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            a[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    // Four bytes a pixel make every row a multiple of four, so no row padding is needed.
    const int pixelBytes = width * height * 4;
    QByteArray bmp(54 + pixelBytes, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(bmp, 2, static_cast<uint32_t>(bmp.size()));
    // The pixels start behind the 14-byte file header and the 40-byte info header.
    put32(bmp, 10, 54);
    put32(bmp, 14, 40);
    put32(bmp, 18, static_cast<uint32_t>(width));
    put32(bmp, 22, static_cast<uint32_t>(height));
    bmp[26] = 1; // planes
    bmp[28] = 32; // bits per pixel
    put32(bmp, 34, static_cast<uint32_t>(pixelBytes));
    for (int i = 0; i < width * height; ++i) {
        // BMP stores blue, green, red.
        bmp[54 + 4 * i] = static_cast<char>(b);
        bmp[54 + 4 * i + 1] = static_cast<char>(g);
        bmp[54 + 4 * i + 2] = static_cast<char>(r);
    }
    return bmp;
}

QString BinPath(const QString &name)
{
    return testsupport::BinFolder() + QLatin1Char('/') + name;
}

int RunCardFeedTool(const QStringList &arguments, QString *errorOutput)
{
    QProcess tool;
    tool.start(BinPath(QStringLiteral("tervio-cardfeed")), arguments);
    // A crash or a run of over 30 seconds gives -1, and errorOutput is then left alone.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    if (errorOutput)
        *errorOutput = QString::fromUtf8(tool.readAllStandardError());
    return tool.exitCode();
}

// The old value is read before the new one is set. qgetenv gives the same empty result for an
// unset and an empty variable, hence the separate flag.
FeedEnvironment::FeedEnvironment(const QString &folder)
    : m_previous(qgetenv("TERVIO_CARD_FEED")), m_hadPrevious(qEnvironmentVariableIsSet("TERVIO_CARD_FEED"))
{
    qputenv("TERVIO_CARD_FEED", QFile::encodeName(folder));
}

FeedEnvironment::~FeedEnvironment()
{
    if (m_hadPrevious)
        qputenv("TERVIO_CARD_FEED", m_previous);
    else
        qunsetenv("TERVIO_CARD_FEED");
}

QStringList VisibleEntries(const QString &folder)
{
    // QDir::System also brings in pipes and broken links.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

int FileMode(const QString &path)
{
    struct stat st
    {
    };
    // lstat looks at a link itself, not at its target.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 0777);
}

} // namespace idcardtest
