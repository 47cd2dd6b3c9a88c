#pragma once

#include <QByteArray>
#include <QString>

// The files a read leaves under the file prefix, and safe access to them. Any thread.
namespace cardfiles {

// The prefix the reader library writes under: the per-user private folder + "idcard".
QString FilePrefix();

// The four files of a read under a prefix, in the order they are deleted.
inline constexpr const char *kDeleteOrder[] = {"zp.bmp", "wz.txt", "pic.wlt", "wx.txt"};

// Reads at most maxBytes from the start of a regular file. Symbolic links, pipes and
// devices are refused, so a planted name can neither redirect nor stall the read.
bool ReadHead(const QString &path, qint64 maxBytes, QByteArray *out);

// Deletes the four files under the prefix; a missing file is not an error.
void DeleteAll(const QString &prefix);

// Deletes what a read that never ended (the program or the library killed half way)
// may have left under the prefix: the four files and the library's temporary files of
// them. Run at start by the one running copy of the program and when the card dialog
// opens, before any read.
void DeleteLeftovers(const QString &prefix);

} // namespace cardfiles
