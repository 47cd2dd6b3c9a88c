#pragma once

#include <QString>

#include <functional>

class QApplication;

// Process start: the process-wide context, the one-instance guard, then the main
// window, run until it closes. A termination request (SIGTERM, SIGINT, SIGHUP) closes
// the main window the normal way, so its clean-up runs. UI thread.
class CTervioApp
{
public:
    // Shows the notice of a second start; a message box unless replaced (tests).
    std::function<void(const QString &text)> m_notify;
    // The main window is created and shown unless this is false (tests).
    bool m_runMainWindow = true;

    // Returns the process exit code.
    int Run(QApplication &application);

    static const QString kAlreadyRunningText;
};
