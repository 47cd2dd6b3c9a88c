/*
 * Picks the interface language by reducing each preferred locale name to its bare language code
 * and stopping at the first one it recognises.
 */
#include "InterfaceLanguage.h"

#include <QRegularExpression>

namespace platform {

namespace {

// The language part of a locale name: "zh" of "zh_CN.UTF-8", "zh-Hans-CN" or "zh".
QString LanguageOf(const QString &name)
{
    QString language = name.trimmed().toLower();
    // Cuts at the first separator, so "en_US.UTF-8" gives "en" and "C.UTF-8" gives "c".
    const qsizetype end = language.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
    return end < 0 ? language : language.left(end);
}

} // namespace

InterfaceLanguage ChooseInterfaceLanguage(const QStringList &uiLanguages)
{
    for (const QString &name : uiLanguages) {
        const QString language = LanguageOf(name);
        if (language == QLatin1String("zh") || language == QLatin1String("c") || language == QLatin1String("posix"))
            return InterfaceLanguage::Chinese;
        if (language == QLatin1String("en"))
            return InterfaceLanguage::English;
    }
    // Unrecognised entries were skipped above, so French followed by Chinese has already returned
    // Chinese.
    return uiLanguages.isEmpty() ? InterfaceLanguage::Chinese : InterfaceLanguage::English;
}

} // namespace platform
