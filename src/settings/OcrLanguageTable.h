#pragma once

#include <QString>

#include <array>

// The text recognition languages: the index is what OCRLANG stores, the label what
// the options dialog lists, the key what the camera engine's SetCurrentLOCRanguage
// takes.
namespace settings {

struct OcrLanguageRow
{
    int index;
    const char *label; // UTF-8
    const char *key;
};

inline constexpr std::array<OcrLanguageRow, 12> kOcrLanguageTable {{
    {0, "简体中文", "ChinesePRC+English"},
    {1, "繁体中文", "ChineseTaiwan+English"},
    {2, "英文", "English"},
    {3, "德文", "German"},
    {4, "俄文", "Russian"},
    {5, "西班牙文", "Spanish"},
    {6, "法文", "French"},
    {7, "日文", "Japanese+English"},
    {8, "韩文", "Korean"},
    {9, "希腊语", "Greek"},
    {10, "阿拉伯语", "Arabic"},
    {11, "芬兰", "Finnish"},
}};

// The row of an index clamped to the table (below 0 the first, above 11 the last).
inline const OcrLanguageRow &OcrLanguageAt(int index)
{
    const int last = int(kOcrLanguageTable.size()) - 1;
    return kOcrLanguageTable[index < 0 ? 0 : (index > last ? last : index)];
}
inline QString OcrLanguageKey(int index)
{
    return QString::fromLatin1(OcrLanguageAt(index).key);
}

} // namespace settings
