#pragma once

#include <QDateTime>
#include <QString>

namespace settings {
class CIniFile;
}

// How photographs and recordings are named.
enum class NamingMethod : int {
    Odd = 0,     // odd numbers: 1, 3, 5, ...  (front sides of a stack)
    Even = 1,    // even numbers: 0, 2, 4, ... (back sides)
    Integer = 2, // 0, 1, 2, ...
    Date = 3,    // yyyyMMddhhmmss followed by the counter
};

struct CaptureName
{
    QString stem;     // the file name without extension
    QString path;     // folder + "/" + stem + "." + extension; empty when no free name was found
    int nextCounter = 0;
};

// Forms the next capture name from the counter under counterKey, and writes the next
// counter back before returning (so a capture that then fails has still used its
// number). A name that already exists in the folder is never reused: the counter moves
// on until the name is free. A method outside 0 to 3 names like the integer method.
CaptureName MakeCaptureName(settings::CIniFile &settings, int method, const QString &counterKey, const QString &folder,
                            const QString &extension, const QDateTime &now = QDateTime::currentDateTime());

// The same name without writing anything: the caller writes nextCounter back under
// counterKey before the capture it names is reported.
CaptureName ChooseCaptureName(const settings::CIniFile &settings, int method, const QString &counterKey,
                              const QString &folder, const QString &extension,
                              const QDateTime &now = QDateTime::currentDateTime());

// The first name at or after counter (by the method's steps) that is not taken in the
// folder, without reading or writing any settings; what ChooseCaptureName gives for a
// counter of that value. Any thread.
CaptureName NextFreeCaptureName(long long counter, int method, const QString &folder, const QString &extension,
                                const QDateTime &now);

// The stem for one counter value (no file system, no settings); used by MakeCaptureName.
QString CaptureStem(int method, long long counter, const QDateTime &now);
