#pragma once

#include "CIniFile.h"

#include <QString>

// The one process-wide object: whether text recognition is available, the settings
// store, and the recognition work folder, which it owns. Made by CTervioApp before
// anything else and destroyed last; reached through AppContext::Instance(). UI thread.
//
// The work folder is shared by every copy of the program the user starts, so only the
// running copy, the one that holds the single-instance lock, claims it: it is created
// by ClaimOcrWorkFolder and deleted by RemoveOcrWorkFolder (when the main window
// closes) or at the latest by the destructor. A context that never claimed it never
// touches it.
class AppContext
{
public:
    // Binds the settings store to the settings file.
    AppContext();
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // The live instance, or null outside its lifetime.
    static AppContext *Instance();

    bool OcrAvailable() const { return m_ocrAvailable; }
    // Set once by the main window after it has asked the camera engine.
    void SetOcrAvailable(bool available) { m_ocrAvailable = available; }

    settings::CIniFile &Settings() { return m_settings; }
    const settings::CIniFile &Settings() const { return m_settings; }

    const QString &OcrWorkFolder() const { return m_ocrWorkFolder; }
    // Creates the work folder (mode 0700; whatever else lies at its name is removed first)
    // and makes this context its owner. As the one running copy it also removes the
    // settings store's temporary files a crash may have left.
    void ClaimOcrWorkFolder();
    // Deletes the work folder with its content if this context owns it. Ownership ends
    // once the folder is gone; a folder that could not be emptied is tried again later.
    void RemoveOcrWorkFolder();

private:
    bool m_ocrAvailable = false;
    settings::CIniFile m_settings;
    QString m_ocrWorkFolder;
    bool m_ownsOcrWorkFolder = false;
};
