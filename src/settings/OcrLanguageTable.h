#pragma once

#include <QString>

#include <array>
#include <string_view>

// The recognition languages the program offers: the row number is what the settings
// store keeps, the label is what the options dialog lists, and the key is the text the
// camera engine takes as its language.
struct OcrLanguage
{
    int index;
    std::u16string_view label;
    std::string_view key;
};

inline constexpr std::array<OcrLanguage, 12> OcrLanguageTable{{
    {0, u"简体中文", "ChinesePRC+English"},
    {1, u"繁体中文", "ChineseTaiwan+English"},
    {2, u"英文", "English"},
    {3, u"德文", "German"},
    {4, u"俄文", "Russian"},
    {5, u"西班牙文", "Spanish"},
    {6, u"法文", "French"},
    {7, u"日文", "Japanese+English"},
    {8, u"韩文", "Korean"},
    {9, u"希腊语", "Greek"},
    {10, u"阿拉伯语", "Arabic"},
    {11, u"芬兰", "Finnish"},
}};

// The row of a stored language index, clamped to the table (below 0 gives the first
// row, past the end the last), so a hand-edited setting still names a language.
const OcrLanguage &OcrLanguageAt(int index);
QString OcrLanguageKey(int index);
QString OcrLanguageLabel(int index);
