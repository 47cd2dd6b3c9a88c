#pragma once

#include <string>
#include <string_view>
#include <vector>

// The documents the engine writes for one recognition result. Each takes the
// recognised text (UTF-8, one text line per '\n', an empty line between paragraphs,
// as Tesseract gives it) and returns the file's bytes. Recognised text is outside
// input: every format escapes it, so no text can change the document's structure.
// Pure functions, usable from any thread.

// The text with invalid UTF-8 replaced by U+FFFD, "\r\n" and lone '\r' turned into
// '\n', and control characters other than '\n' and '\t' removed. Tesseract's own
// output passes through unchanged.
std::string CleanOcrText(std::string_view text);

// The text's lines without the trailing empty ones.
std::vector<std::string> OcrTextLines(std::string_view text);

// A UTF-8 HTML page: one <p> per paragraph, lines separated by <br>.
std::string OcrResultHtml(std::string_view text, std::string_view title);

// An RTF document: one paragraph per line (an empty paragraph for an empty line),
// every non-ASCII character as a \uN? escape, CJK runs in a CJK font.
std::string OcrResultRtf(std::string_view text);

// An Excel 97-2003 workbook (.xls): one line per row in column A of "Sheet1",
// empty lines left as empty rows.
std::string OcrResultSpreadsheet(std::string_view text);
