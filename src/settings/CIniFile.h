#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

// The settings store: one INI file, section "QLTX", UTF-8. The file is read once and
// kept; it is read again only when it has changed since (another program edited it).
// Every write replaces it atomically (a new file beside it, ".QLTX.ini.<random>.part",
// renamed over it), so a crash mid-write never loses the settings; a temporary file a
// crash left is recognised by its name and removed by RemoveLeftTemporaryFiles.
//
// Only a regular file of at most kMaxFileSize bytes is read, opened without following a
// link and without waiting (a FIFO or a device at its name cannot stall or flood the
// program); any other file is refused: the program says so once on standard error,
// every read gives its default, and the file is never overwritten.
//
// Reading rules: section and key names compare without regard to case; white space
// around names and values is ignored, and a value in matching double or single quotes
// loses them; lines starting with ";" or "#" are comments; the first occurrence of a
// key wins; a key with an empty value counts as missing. A write changes the one line
// it writes (or adds one) and keeps every other byte of the file as it was, whatever
// its encoding. A write never drops keys it could not read: when the file exists but
// cannot be read, the write is abandoned and the file left as it is. UI thread only.
namespace settings {

class CIniFile
{
public:
    // Long enough for any path the system takes (PATH_MAX less its NUL).
    static constexpr int kMaxValueLength = 4095;
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    explicit CIniFile(const QString &path);
    virtual ~CIniFile() = default;

    const QString &Path() const { return m_path; }

    // The value cut to its first kMaxValueLength characters; the default when the key
    // is missing or empty, or the file is missing or refused.
    QString ReadString(const QString &key, const QString &defaultValue) const;
    // The leading decimal digits of the value; 0 when it does not begin with a digit,
    // the default when the key is missing or empty, or the file is missing or refused.
    // Values beyond the int range saturate.
    int ReadInt(const QString &key, int defaultValue) const;
    // Writes the value; line breaks in it become spaces so a value can never add or
    // break other keys. Failures are silent and leave the previous content.
    void WriteString(const QString &key, const QString &value);
    void WriteInt(const QString &key, int value);

    // Removes the temporary files of writes a crash interrupted, beside the settings
    // file. Only for the one running copy of the program (another copy may be writing).
    void RemoveLeftTemporaryFiles() const;

    static constexpr const char *kSection = "QLTX";

private:
    enum class FileState { Missing, Read, Unreadable, Refused };
    // What the file was when it was read, to see whether it changed since.
    struct Stamp
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp &) const = default;
    };

    // The file's lines, read now if it changed since the last read.
    const QList<QByteArray> &Lines() const;
    void Load() const;
    static Stamp StampOf(const QByteArray &path);
    bool Lookup(const QString &key, QString *value) const;

    QString m_path;
    mutable bool m_loaded = false;
    mutable FileState m_state = FileState::Missing;
    mutable Stamp m_stamp;
    mutable bool m_mayChangeUnseen = false; // read in the same moment it was last changed
    mutable QList<QByteArray> m_lines; // each with its own line end, as in the file
    mutable bool m_refusalSaid = false;
};

} // namespace settings
