#pragma once

#include "core/FileStamp.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace core {

// True when a JPEG's compressed data is whole: every segment complete, a frame header
// before the first scan, scan data free of stray markers, restart markers in their
// order and as many as the frame needs, and the end marker after the last scan. This
// finds data cut short (a copy or a camera interrupted) and bytes overwritten, which
// would show as a broken page wherever the JPEG is embedded as it is. It reads the
// data once without decoding it, so it costs a small part of a decode; damage that
// keeps the structure (a few flipped bits) shows only when decoding. Any thread.
bool JpegDataIsSound(const uint8_t *data, size_t size);
// The same for a file; false when it cannot be read. With stamp, tells which file, as
// it was then, was found sound, so that a later reader can know it has the same bytes.
bool JpegFileIsSound(const std::string &path, FileStamp *stamp = nullptr);

} // namespace core
