#pragma once

class QCoreApplication;

// Puts the interface into the desktop's language (platform::ChooseInterfaceLanguage of
// QLocale::system().uiLanguages()): the program's own English translation, built into the
// program, for English; and for either language Qt's own texts (file dialogs, message box
// buttons) from Qt's translations when they are installed (Debian's qt6-translations-l10n).
// Chinese, the language the texts are written in, needs no translation of the program's
// own. UI thread, before the first window is made; the translators belong to the application.
void InstallInterfaceTranslations(QCoreApplication &application);
