#pragma once

#include <QObject>

// The shutter sound after every photograph command: resource 144 (a WAVE), played
// asynchronously on the default audio output through the sound module. Play() returns
// at once; a machine without an audio output (or without the module) stays silent,
// without an error or a wait. Owned by the window that opens the capture window; UI
// thread.
class CShutterSound : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kSource = "qrc:/res/144.wav";

    explicit CShutterSound(QObject *parent = nullptr);
    ~CShutterSound() override;

    virtual void Play();
};
