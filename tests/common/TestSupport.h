#pragma once

#include <QString>
#include <QStringList>

// Helpers shared by every test program.
class QLocale;
class QTranslator;
class QWidget;

namespace testsupport {

// The private folder this test process runs in; HOME and the XDG folders point below it.
QString SandboxRoot();

// A fresh, empty folder below the sandbox, removed when the process ends.
QString MakeTempFolder(const QString &hint = QStringLiteral("t"));

// tests/data of the source tree.
QString DataPath(const QString &name);

// The folder holding the built program, libraries and tests (build/bin).
QString BinFolder();

// Writes bytes to a file, creating parent folders; returns false on failure.
bool WriteFile(const QString &path, const QByteArray &bytes);
QByteArray ReadFile(const QString &path);

// Spins the Qt event loop until pred() holds or the timeout passes.
template <class Pred> bool WaitFor(Pred pred, int timeoutMs = 5000);

// The controls of a window that screen readers could not use: every shown widget that
// takes the keyboard focus or is one of the program's own buttons and tab strips, and
// that has no accessible name or no role saying what it is. One line each: class, object
// name, role, name.
QStringList UnusableControls(QWidget *window);

// Texts of a window that a user reads and that are still Chinese: the window's title and,
// for every shown control, its caption, tip, accessible name and description (and those of
// the parts its accessible interface exposes: tabs, tool cells, list headers), a combo box's
// entries and a group box's title. What the user typed or the program shows as data (the
// contents of edit boxes, list and tree entries) is not looked at. One line each: class,
// object name, what, text.
QStringList ChineseTexts(QWidget *window);

// The locale the Chinese interface gives the desktop's texts (the test programs' default,
// as start-up sets it for a Chinese desktop).
QLocale ChineseInterfaceLocale();

// The program's English translation (as start-up installs it for an English desktop),
// installed for the object's lifetime.
class EnglishInterface
{
public:
    EnglishInterface();
    ~EnglishInterface();
    EnglishInterface(const EnglishInterface &) = delete;
    EnglishInterface &operator=(const EnglishInterface &) = delete;
    bool Installed() const { return m_installed; }

private:
    QTranslator *m_translator;
    bool m_installed = false;
};

} // namespace testsupport

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

template <class Pred> bool testsupport::WaitFor(Pred pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
