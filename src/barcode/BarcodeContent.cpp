/*
 * Turns the raw bytes of a code into text that can be shown. The plain-text test and the escaping
 * both walk the bytes with SequenceAt and judge characters with IsControl, so they agree on what
 * cannot be shown as it is. ShownContent escapes only when the test fails, so a backslash in plain
 * text stays single but is doubled once anything else needs an escape.
 */
#include "BarcodeContent.h"

namespace {

// The code point of the UTF-8 sequence at bytes[at], and its length; a length of 0
// when no valid sequence starts there (overlong forms, surrogates and values beyond
// U+10FFFF are not valid).
struct Sequence
{
    char32_t code = 0;
    int length = 0;
};

Sequence SequenceAt(const QByteArray &bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    int length = 0;
    char32_t code = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    // Checked before the loop below, so a sequence cut short by the end of the bytes is not read
    // past it.
    if (bytes.size() - at < length)
        return {};
    for (int k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80)
            return {};
        code = (code << 6) | (byte(at + k) & 0x3F);
    }
    // The bytes E0 80 80 get this far but give 0, below the least value 0x800 for three bytes; ED
    // A0 80 gives the surrogate 0xD800.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    return {code, length};
}

bool IsControl(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

void AppendByteEscape(QString &out, unsigned char byte)
{
    out += QStringLiteral("\\x%1").arg(int(byte), 2, 16, QLatin1Char('0'));
}

} // namespace

bool IsPlainText(const QByteArray &bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const Sequence sequence = SequenceAt(bytes, at);
        if (sequence.length == 0 || IsControl(sequence.code))
            return false;
        at += sequence.length;
    }
    return true;
}

QString EscapedContent(const QByteArray &bytes, bool shortEscapes)
{
    QString out;
    out.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const Sequence sequence = SequenceAt(bytes, at);
        if (sequence.length == 0) {
            AppendByteEscape(out, static_cast<unsigned char>(bytes[at]));
            // Only one byte is passed over, so a valid character right after a broken lead is
            // kept: C3 41 becomes \xc3A.
            ++at;
            continue;
        }
        const char32_t code = sequence.code;
        if (code == '\\') {
            out += QLatin1String("\\\\");
        } else if (shortEscapes && code == '\t') {
            out += QLatin1String("\\t");
        } else if (shortEscapes && code == '\n') {
            out += QLatin1String("\\n");
        } else if (shortEscapes && code == '\r') {
            out += QLatin1String("\\r");
        } else if (IsControl(code)) {
            // A control character can take several bytes: U+0085 is C2 85 and becomes \xc2\x85.
            for (int k = 0; k < sequence.length; ++k)
                AppendByteEscape(out, static_cast<unsigned char>(bytes[at + k]));
        } else {
            out += QString::fromUcs4(&code, 1);
        }
        at += sequence.length;
    }
    return out;
}

QString ShownContent(const QByteArray &bytes)
{
    return IsPlainText(bytes) ? QString::fromUtf8(bytes) : EscapedContent(bytes, false);
}
