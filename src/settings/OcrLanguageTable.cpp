#include "settings/OcrLanguageTable.h"

#include <algorithm>

const OcrLanguage &OcrLanguageAt(int index)
{
    return OcrLanguageTable[size_t(std::clamp(index, 0, int(OcrLanguageTable.size()) - 1))];
}

QString OcrLanguageKey(int index)
{
    const std::string_view key = OcrLanguageAt(index).key;
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

QString OcrLanguageLabel(int index)
{
    const std::u16string_view label = OcrLanguageAt(index).label;
    return QString::fromUtf16(label.data(), qsizetype(label.size()));
}
