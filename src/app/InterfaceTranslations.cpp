#include "InterfaceTranslations.h"

#include "platform/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void InstallInterfaceTranslations(QCoreApplication &application)
{
    const platform::InterfaceLanguage language = platform::ChooseInterfaceLanguage(QLocale::system().uiLanguages());
    const bool english = language == platform::InterfaceLanguage::English;
    // Qt's Chinese texts are the simplified ones the program's own texts are written in.
    const QLocale locale = english ? QLocale(QLocale::English, QLocale::UnitedStates)
                                   : QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    // Texts the program takes from the desktop (the type names of files) come in the
    // interface's language too.
    QLocale::setDefault(locale);
    auto *qtTexts = new QTranslator(&application);
    if (qtTexts->load(
            locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    if (english) {
        auto *ownTexts = new QTranslator(&application);
        if (ownTexts->load(QStringLiteral(":/i18n/tervio_en.qm")))
            QCoreApplication::installTranslator(ownTexts);
    }
}
