#include "OcrResultFormats.h"

#include "XlsWorkbook.h"

#include <cstdio>
#include <string>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8 as the program's own decoding does: a byte order mark at the start is
// dropped, and each byte that does not begin a complete, shortest-form sequence of a
// Unicode scalar value becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::u32string out;
    out.reserve(text.size());
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            out += char32_t(lead);
            ++i;
            continue;
        }
        int length = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, c = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, c = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, c = lead & 0x07, minimum = 0x10000;
        }
        bool valid = length > 0 && i + size_t(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            valid = (byte(i + size_t(k)) & 0xC0) == 0x80;
            c = (c << 6) | (byte(i + size_t(k)) & 0x3F);
        }
        valid = valid && c >= minimum && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (valid) {
            out += c;
            i += size_t(length);
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A code point as UTF-16: one unit, or a surrogate pair beyond the BMP.
void AppendUtf16(std::u16string &out, char32_t c)
{
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        out += char16_t(0xD800 + ((c - 0x10000) >> 10));
        out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
}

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
    bool inCjk = false;
    for (const char32_t c : DecodeUtf8(line)) {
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
            std::u16string units;
            AppendUtf16(units, c);
            for (const char16_t unit : units) {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "\\u%d?", int(int16_t(unit)));
                out += buffer;
            }
        }
    }
    if (inCjk)
        out += '}';
}

} // namespace

std::string CleanOcrText(std::string_view text)
{
    // Decoding replaces invalid sequences with U+FFFD.
    const std::u32string decoded = DecodeUtf8(text);
    std::string cleaned;
    cleaned.reserve(text.size());
    for (size_t i = 0; i < decoded.size(); ++i) {
        const char32_t c = decoded[i];
        if (c == U'\r') {
            cleaned += '\n';
            if (i + 1 < decoded.size() && decoded[i + 1] == U'\n')
                ++i;
        } else if (c == U'\n' || c == U'\t' || !(c < 0x20 || c == 0x7F)) {
            AppendUtf8(cleaned, c);
        }
    }
    return cleaned;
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
        std::u16string row;
        for (const char32_t c : DecodeUtf8(line))
            AppendUtf16(row, c);
        rows.push_back(std::move(row));
    }
    return MakeXlsWorkbook(rows);
}
