#pragma once

#include "CameraEngine.h"
#include "MainSettings.h"
#include "MessageTarget.h"

#include <QWidget>

class AppContext;
class QLabel;

// Stands in for the main window until it exists: it does the main window's start-up
// work (settings, save folders, the camera engine binding, the recognition flag) and
// shows where pictures go. Owned by CTervioApp, UI thread.
class CPlaceholderMainWindow : public QWidget, public MessageTarget
{
    Q_OBJECT
public:
    explicit CPlaceholderMainWindow(AppContext &context, QWidget *parent = nullptr);
    ~CPlaceholderMainWindow() override;

    intptr_t OnMessage(const Message &message) override;
    // The close sequence: work folder removed, then the engine unbound.
    void Shutdown();

    const MainSettings &Settings() const { return m_settings; }

private:
    AppContext &m_context;
    MainSettings m_settings;
    CameraEngine m_engine;
    QLabel *m_status = nullptr;
    bool m_shutDown = false;
};
