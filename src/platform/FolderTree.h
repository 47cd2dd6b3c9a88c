#pragma once

#include <QString>

namespace platform {

// Deletes a folder with everything in it; symbolic links are removed, never followed.
// Failures are skipped. True when the folder itself was removed.
bool DeleteFolderTree(const QString &folder);

} // namespace platform
