#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// What the property sheet shows of a file: the facts of the file system, read without
// opening the file (a FIFO, a device or a file without read permission is only looked
// at), and the texts they are shown as. Plain functions, any thread.
namespace picfile {

// The facts of the picture handed from the property pane to the sheet.
struct PictureFacts
{
    QString path;
    bool isPicture = false; // the extension names a picture type
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    QString colourMode;
    int dpiX = 96;
    int dpiY = 96;
};

// The rows of the "文件" group as texts; a fact that cannot be known is empty.
struct FileTexts
{
    QString name;
    QString typeName;
    QString size;
    QString modified;
    QString created;
    QString accessed;
};

// "%.2fMB" of the size in bytes divided by 1048576: 1572864 -> "1.50MB".
QString FileSizeText(int64_t bytes);
// "%d-%d-%d %d:%d:%d" of the time in local time, without leading zeros:
// "2013-5-7 9:3:5". Empty for an invalid time.
QString FileTimeText(const QDateTime &time);

// Looks the path up: the name as given (the link's own name for a symbolic link), the
// desktop's type name by the file name (a folder, a FIFO, a device or a socket by its
// kind), the size (regular files only; 0 for others), and the three times in local
// time. A symbolic link that cannot be followed (dangling, or a loop) shows the link's
// own facts. The creation time is empty where the file system does not keep it; a path
// that does not exist gives only its name.
FileTexts ReadFileTexts(const QString &path);

} // namespace picfile
