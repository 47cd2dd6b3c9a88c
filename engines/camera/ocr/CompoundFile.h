#pragma once

#include <string>
#include <string_view>

// Wraps one stream into a Compound File (the OLE2 container of Office 97-2003
// documents), version 3 with 512-byte sectors. The stream is stored in ordinary
// sectors, padded with zero bytes to at least 4096 bytes so that no mini stream is
// needed; the container holds the root storage and this one stream. Streams that need
// more than 109 allocation-table sectors get DIFAT sectors. Returns the file's bytes.
std::string MakeCompoundFile(std::u16string_view streamName, std::string_view stream);
