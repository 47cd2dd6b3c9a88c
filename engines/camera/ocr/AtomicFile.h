#pragma once

#include <string>
#include <string_view>

// Writes a whole file so that no reader ever sees it half-written: the bytes go to a
// new temporary file beside the target, are flushed to disk, and the temporary file
// is renamed over the target. On failure the target is left as it was and the
// temporary file is removed. Any thread.
bool WriteFileAtomically(const std::string &path, std::string_view bytes);
