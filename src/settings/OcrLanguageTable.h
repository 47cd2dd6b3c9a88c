#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <string_view>

// The recognition languages the program offers: the row number is what the settings
// store keeps, the label is what the options dialog lists (in the interface's language),
// and the key is the text the camera engine takes as its language.
struct OcrLanguage
{
    int index;
    const char *label; // UTF-8, Chinese; shown translated
    std::string_view key;
};

inline constexpr std::array<OcrLanguage, 12> OcrLanguageTable{{
    {0, QT_TRANSLATE_NOOP("OcrLanguageTable", "简体中文"), "ChinesePRC+English"},
    {1, QT_TRANSLATE_NOOP("OcrLanguageTable", "繁体中文"), "ChineseTaiwan+English"},
    {2, QT_TRANSLATE_NOOP("OcrLanguageTable", "英文"), "English"},
    {3, QT_TRANSLATE_NOOP("OcrLanguageTable", "德文"), "German"},
    {4, QT_TRANSLATE_NOOP("OcrLanguageTable", "俄文"), "Russian"},
    {5, QT_TRANSLATE_NOOP("OcrLanguageTable", "西班牙文"), "Spanish"},
    {6, QT_TRANSLATE_NOOP("OcrLanguageTable", "法文"), "French"},
    {7, QT_TRANSLATE_NOOP("OcrLanguageTable", "日文"), "Japanese+English"},
    {8, QT_TRANSLATE_NOOP("OcrLanguageTable", "韩文"), "Korean"},
    {9, QT_TRANSLATE_NOOP("OcrLanguageTable", "希腊语"), "Greek"},
    {10, QT_TRANSLATE_NOOP("OcrLanguageTable", "阿拉伯语"), "Arabic"},
    {11, QT_TRANSLATE_NOOP("OcrLanguageTable", "芬兰"), "Finnish"},
}};

// The row of a stored language index, clamped to the table (below 0 gives the first
// row, past the end the last), so a hand-edited setting still names a language.
const OcrLanguage &OcrLanguageAt(int index);
QString OcrLanguageKey(int index);
// The label as the user reads it: translated into the interface's language.
QString OcrLanguageLabel(int index);
