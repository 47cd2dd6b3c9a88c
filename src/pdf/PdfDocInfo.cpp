/*
 * Fills the fixed-size PDF information fields from text, converted to UTF-8 and shortened to fit.
 */
#include "PdfDocInfo.h"

#include <QByteArray>

#include <cstring>

PdfDocInfo PdfDocInfo::Program()
{
    PdfDocInfo info;
    SetField(info.creator, QStringLiteral("Qltx"));
    SetField(info.author, QStringLiteral("Qltx"));
    SetField(info.title, QStringLiteral("Qltx Scanner PDF"));
    return info;
}

void PdfDocInfo::SetField(char (&field)[kFieldSize], const QString &text)
{
    QByteArray bytes = text.toUtf8();
    qsizetype length = std::min<qsizetype>(bytes.size(), kFieldSize - 1);
    // Never cut inside a UTF-8 sequence.
    while (length > 0 && length < bytes.size() && (uchar(bytes[length]) & 0xC0) == 0x80)
        --length;
    // Zeroing the whole field first supplies the terminator, as at most 99 bytes are copied, and
    // clears any longer earlier value.
    std::memset(field, 0, kFieldSize);
    std::memcpy(field, bytes.constData(), size_t(length));
}
