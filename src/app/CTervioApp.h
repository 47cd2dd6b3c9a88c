#pragma once

#include <QString>

#include <functional>

class QApplication;

// Process start: the process-wide context, the one-instance guard, then the main
// window, run until it closes. Only the instance that holds the guard claims the
// recognition work folder. A termination request (SIGTERM, SIGINT, SIGHUP) closes the
// main window the normal way, so its clean-up runs. Made by main(), UI thread.
class CTervioApp
{
public:
    using Notifier = std::function<void(const QString &text)>;
    enum class Stage { MainWindow, StartUpOnly };

    // notify shows the notice of a second start (a message box when empty); with
    // Stage::StartUpOnly, Run stops once start-up is done, before the main window.
    explicit CTervioApp(Notifier notify = {}, Stage stage = Stage::MainWindow);

    // Returns the process exit code.
    int Run(QApplication &application);

    // The notice of a second start, in the interface's language.
    static QString AlreadyRunningText();

private:
    Notifier m_notify;
    Stage m_stage;
};
