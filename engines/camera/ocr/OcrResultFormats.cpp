#include "OcrResultFormats.h"

#include "XlsWorkbook.h"

#include <QString>

#include <cstdio>

namespace {

bool IsCjk(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) // radicals, CJK punctuation, kana, ideographs
        || (c >= 0xAC00 && c <= 0xD7AF) // Hangul syllables
        || (c >= 0xF900 && c <= 0xFAFF) // compatibility ideographs
        || (c >= 0xFE30 && c <= 0xFE4F) // compatibility forms
        || (c >= 0xFF00 && c <= 0xFFEF) // full-width forms
        || (c >= 0x20000 && c <= 0x3FFFF); // ideograph extensions
}

void AppendHtmlEscaped(std::string &out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
            break;
        }
    }
}

void AppendRtfLine(std::string &out, std::string_view line)
{
    const QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
    bool inCjk = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        const bool cjk = IsCjk(c);
        if (cjk != inCjk) {
            out += cjk ? "{\\f1 " : "}";
            inCjk = cjk;
        }
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else if (c >= 0x80) {
            // \uN takes a signed 16-bit number; characters beyond the BMP go as
            // their two surrogates. '?' is what a reader without Unicode shows.
            const int units = pair ? 2 : 1;
            for (int k = 0; k < units; ++k) {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "\\u%d?", int(int16_t(text[i + k].unicode())));
                out += buffer;
            }
        }
        if (pair)
            ++i;
    }
    if (inCjk)
        out += '}';
}

} // namespace

std::string CleanOcrText(std::string_view text)
{
    // The round trip through UTF-16 replaces invalid sequences with U+FFFD.
    const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    QString cleaned;
    cleaned.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded[i];
        if (c == u'\r') {
            cleaned += u'\n';
            if (i + 1 < decoded.size() && decoded[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n' || c == u'\t' || !(c.unicode() < 0x20 || c.unicode() == 0x7F)) {
            cleaned += c;
        }
    }
    const QByteArray utf8 = cleaned.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

std::vector<std::string> OcrTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::string OcrResultHtml(std::string_view text, std::string_view title)
{
    std::string html = "<!DOCTYPE html>\n<html>\n<head>\n"
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>";
    AppendHtmlEscaped(html, CleanOcrText(title));
    html += "</title>\n</head>\n<body>";
    // No white space after the last paragraph: HTML views show it as a trailing blank.
    bool inParagraph = false;
    for (const std::string &line : OcrTextLines(CleanOcrText(text))) {
        if (line.empty()) {
            if (inParagraph)
                html += "</p>";
            inParagraph = false;
            continue;
        }
        html += inParagraph ? "<br>" : "\n<p>";
        inParagraph = true;
        AppendHtmlEscaped(html, line);
    }
    if (inParagraph)
        html += "</p>";
    html += "</body></html>";
    return html;
}

std::string OcrResultRtf(std::string_view text)
{
    // Fonts: a Latin one and a Simplified Chinese one for CJK runs; readers substitute
    // what they have (LibreOffice on Linux maps SimSun to Noto Sans CJK).
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
                      "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset134 SimSun;}}\n"
                      "\\pard\\plain\\f0\\fs22\n";
    for (const std::string &line : OcrTextLines(CleanOcrText(text))) {
        AppendRtfLine(rtf, line);
        rtf += "\\par\n";
    }
    rtf += "}\n";
    return rtf;
}

std::string OcrResultSpreadsheet(std::string_view text)
{
    std::vector<std::u16string> rows;
    for (const std::string &line : OcrTextLines(CleanOcrText(text))) {
        const QString row = QString::fromUtf8(line.data(), qsizetype(line.size()));
        rows.emplace_back(reinterpret_cast<const char16_t *>(row.utf16()), size_t(row.size()));
    }
    return MakeXlsWorkbook(rows);
}
