#pragma once

#include <string>

// The character rules the readers share when they turn a code's bytes into text.
// Plain functions, any thread.
namespace codetext {

// True when the bytes are well-formed UTF-8 (no overlong lead bytes, no cut sequence).
bool IsUtf8(const std::string &bytes);

// The bytes read as ISO 8859-1, written as UTF-8.
std::string Latin1ToUtf8(const std::string &bytes);

} // namespace codetext
