#pragma once

#include <QStringList>

namespace platform {

// The languages the interface speaks: Chinese, in which its texts are written, and English.
enum class InterfaceLanguage { Chinese, English };

// The interface language for the desktop's preferred languages, most preferred first, as
// QLocale::system().uiLanguages() gives them (from LANGUAGE, LC_ALL, LC_MESSAGES, LANG):
// the first Chinese (zh, zh_CN, zh-Hant-TW, ...) or English entry decides, and the plain
// C or POSIX locale counts as Chinese, so that nothing changes where no language is set.
// A list with neither, such as French alone, gives English; an empty list, Chinese.
InterfaceLanguage ChooseInterfaceLanguage(const QStringList &uiLanguages);

} // namespace platform
