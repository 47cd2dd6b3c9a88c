#pragma once

#include <string>
#include <string_view>

// Writes the four result files of one recognition: base + ".html", ".txt", ".rtf"
// and ".xls", each atomically. An empty base writes nothing. Returns true when all
// four were written. Any thread.
bool WriteOcrResultFiles(const std::string &base, std::string_view text, std::string_view title);
