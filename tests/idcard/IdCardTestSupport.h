#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// Helpers of the identity card tests.
namespace idcardtest {

// A card text block written field by field at the byte offsets the reader library
// uses, UTF-16 little-endian, every character not written a space. 256 bytes.
class TextBlock
{
public:
    TextBlock();
    // Writes text at a byte offset, as is (no padding, no cut).
    TextBlock &At(int offset, const QString &text);
    TextBlock &Name(const QString &t) { return At(0, t); }
    TextBlock &Sex(const QString &t) { return At(30, t); }
    TextBlock &Nation(const QString &t) { return At(32, t); }
    TextBlock &Birth(const QString &t) { return At(36, t); }
    TextBlock &Address(const QString &t) { return At(52, t); }
    TextBlock &IdNumber(const QString &t) { return At(122, t); }
    TextBlock &Authority(const QString &t) { return At(158, t); }
    TextBlock &ValidFrom(const QString &t) { return At(188, t); }
    TextBlock &ValidTo(const QString &t) { return At(204, t); }
    const QByteArray &Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A typical card: 张三, 1, 01, 19900705, ..., 20100101 to 20200101.
TextBlock TypicalCard();

// A BMP file of one colour: 32 bits per pixel (BI_RGB, the fourth byte unused).
QByteArray SolidBmp32(int width, int height, uint8_t r, uint8_t g, uint8_t b);

// The path of a file in build/bin.
QString BinPath(const QString &name);

// Runs tervio-cardfeed with the arguments; its exit code (-1 when it did not run).
int RunCardFeedTool(const QStringList &arguments, QString *errorOutput = nullptr);

// Points TERVIO_CARD_FEED at a folder for the lifetime of the object.
class FeedEnvironment
{
public:
    explicit FeedEnvironment(const QString &folder);
    ~FeedEnvironment();

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};

// Non-hidden entries of a folder, sorted.
QStringList VisibleEntries(const QString &folder);

// The file's permission bits (st_mode & 0777), or -1.
int FileMode(const QString &path);

} // namespace idcardtest
