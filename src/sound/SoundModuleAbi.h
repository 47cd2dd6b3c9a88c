#pragma once

// The operations libTervioSound.so exports, looked up by these names. Both return at
// once; the sound is played on the application's thread. Without a QCoreApplication or
// an audio output they do nothing.
extern "C" {
// Plays a short sound file (a Qt URL: "qrc:/...", "file:///...") given in UTF-8.
// Application thread.
typedef void (*TervioSoundPlayEffectFn)(const char *url);
// Sounds a sine tone; any thread.
typedef void (*TervioSoundBeepFn)(int frequencyHz, int durationMs);
}

#define TERVIO_SOUND_PLAY_EFFECT "TervioSoundPlayEffect"
#define TERVIO_SOUND_BEEP "TervioSoundBeep"
