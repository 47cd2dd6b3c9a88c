/*
 * Turns a stored language number into its engine key or translated label, both through one clamped
 * lookup.
 */
#include "settings/OcrLanguageTable.h"

#include <QCoreApplication>

#include <algorithm>

const OcrLanguage &OcrLanguageAt(int index)
{
    // Clamped as int before the cast to size_t: -1 gives row 0, 99 gives row 11.
    return OcrLanguageTable[size_t(std::clamp(index, 0, int(OcrLanguageTable.size()) - 1))];
}

QString OcrLanguageKey(int index)
{
    const std::string_view key = OcrLanguageAt(index).key;
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

QString OcrLanguageLabel(int index)
{
    return QCoreApplication::translate("OcrLanguageTable", OcrLanguageAt(index).label);
}
