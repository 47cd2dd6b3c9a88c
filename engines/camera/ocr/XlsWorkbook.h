#pragma once

#include <string>
#include <vector>

// Writes an Excel 97-2003 workbook (BIFF8 in a Compound File, the genuine .xls
// format that Excel and LibreOffice Calc open without conversion or warning): one
// worksheet, "Sheet1", with the texts in column A, one per row, as shared strings.
// Empty texts leave their row empty. Beyond the format's 65536 rows the rest is
// dropped; a text longer than a cell's 32767 characters is cut there (never inside
// a surrogate pair). Returns the file's bytes.
std::string MakeXlsWorkbook(const std::vector<std::u16string> &columnA);
