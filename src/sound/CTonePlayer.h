#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>

class QAudioSink;
class QBuffer;

// Plays short sine tones on the default audio output (the beep after a card read).
// One instance lives on the application's thread; Beep() reaches it from any thread
// and returns at once. Without an audio output device nothing is played. Part of the
// sound module (the program reaches it through sound::Beep); exported for its tests.
class __attribute__((visibility("default"))) CTonePlayer : public QObject
{
    Q_OBJECT
public:
    // Sounds a tone without waiting for it: safe from any thread, a no-op without a
    // QCoreApplication. A tone still playing is cut short by the next one.
    static void Beep(int frequencyHz, int durationMs);

    // The samples of a sine tone in the given format (every channel the same), with a
    // short fade in and out so it starts and ends without a click. Empty for a format
    // it cannot write or a non-positive length.
    static QByteArray MakeTone(const QAudioFormat &format, int frequencyHz, int durationMs);

    explicit CTonePlayer(QObject *parent = nullptr);
    ~CTonePlayer() override;

    // Application thread only.
    void Play(int frequencyHz, int durationMs);

private:
    void StopPlaying();

    QAudioSink *m_sink = nullptr;
    QBuffer *m_buffer = nullptr;
};
