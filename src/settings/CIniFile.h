#pragma once

#include <QString>

// The settings store: one INI file, section "QLTX", UTF-8. The file is never held
// open: every read opens and parses it, every write replaces it atomically (a new file
// beside it, renamed over it), so a crash mid-write never loses the settings.
// Reading rules: section and key names compare without regard to case; white space
// around names and values is ignored, and a value in matching double or single quotes
// loses them; lines starting with ";" or "#" are comments; the first occurrence of a
// key wins. A write never drops keys it could not read: when the file exists but cannot
// be read, the write is abandoned and the file left as it is. UI thread only.
namespace settings {

class CIniFile
{
public:
    static constexpr int kMaxValueLength = 255;

    explicit CIniFile(const QString &path);
    virtual ~CIniFile() = default;

    const QString &Path() const { return m_path; }

    // The value cut to its first 255 characters; the default when the key or file is missing.
    QString ReadString(const QString &key, const QString &defaultValue) const;
    // The leading decimal digits of the value; 0 when it does not begin with a digit,
    // the default when the key or file is missing. Values beyond the int range saturate.
    int ReadInt(const QString &key, int defaultValue) const;
    // Writes the value; line breaks in it become spaces so a value can never add or
    // break other keys. Failures are silent and leave the previous content.
    void WriteString(const QString &key, const QString &value);
    void WriteInt(const QString &key, int value);

    static constexpr const char *kSection = "QLTX";

private:
    bool Lookup(const QString &key, QString *value) const;

    QString m_path;
};

} // namespace settings
