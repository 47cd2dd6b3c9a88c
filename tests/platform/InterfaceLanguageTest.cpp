/*
 * Runs lists of preferred languages through ChooseInterfaceLanguage, which picks between Chinese
 * and English.
 */
#include "platform/InterfaceLanguage.h"

#include <gtest/gtest.h>

using platform::ChooseInterfaceLanguage;
using platform::InterfaceLanguage;

TEST(InterfaceLanguage, FollowsTheFirstChineseOrEnglishPreference)
{
    struct Case
    {
        QStringList languages;
        InterfaceLanguage expected;
    };
    // Entries are tried in order and the first Chinese or English one decides: in ja, en-US, zh-CN
    // the first is passed over and en-US wins. An empty list, C and POSIX state no preference and
    // give Chinese, while a list that names just other languages gives English. Both separators,
    // as in zh-CN and zh_TW, and an encoding suffix are accepted.
    const Case cases[] = {
        {{QStringLiteral("zh-CN")}, InterfaceLanguage::Chinese},
        {{QStringLiteral("zh_TW.UTF-8")}, InterfaceLanguage::Chinese},
        {{QStringLiteral("zh-Hant-HK"), QStringLiteral("en")}, InterfaceLanguage::Chinese},
        {{QStringLiteral("zh")}, InterfaceLanguage::Chinese},
        {{QStringLiteral("C")}, InterfaceLanguage::Chinese},
        {{QStringLiteral("C.UTF-8")}, InterfaceLanguage::Chinese},
        {{QStringLiteral("POSIX")}, InterfaceLanguage::Chinese},
        {{}, InterfaceLanguage::Chinese},
        {{QStringLiteral("en-US")}, InterfaceLanguage::English},
        {{QStringLiteral("en_GB.UTF-8")}, InterfaceLanguage::English},
        {{QStringLiteral("de-DE")}, InterfaceLanguage::English},
        {{QStringLiteral("fr-FR"), QStringLiteral("fr")}, InterfaceLanguage::English},
        // A language the program lacks gives way to the next one it has.
        {{QStringLiteral("fr-FR"), QStringLiteral("zh-CN")}, InterfaceLanguage::Chinese},
        {{QStringLiteral("ja"), QStringLiteral("en-US"), QStringLiteral("zh-CN")}, InterfaceLanguage::English},
        // Not Chinese, though the names begin alike.
        {{QStringLiteral("zu-ZA")}, InterfaceLanguage::English},
        {{QStringLiteral("ca-ES")}, InterfaceLanguage::English},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.languages.join(QLatin1Char(':')).toStdString());
        EXPECT_EQ(ChooseInterfaceLanguage(row.languages), row.expected);
    }
}
