#pragma once

class QApplication;

// Process start: the one-instance guard, then the main window, run until it closes.
// Returns the process exit code.
class CTervioApp
{
public:
    int Run(QApplication &application);
};
