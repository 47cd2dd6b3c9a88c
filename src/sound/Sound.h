#pragma once

#include <QString>

// The program's sounds, played through libTervioSound.so from the program's folder. The
// library is loaded by the first call (a load already under way elsewhere, such as the
// main window's start-up preload, is waited for) and kept until the program ends. When
// it is missing, every call is a silent no-op. Both calls return at once.
namespace sound {

// The module's name for platform::RuntimeLibrary and platform::LibraryPreload.
inline constexpr const char *kModuleName = "TervioSound";

// Plays a short sound file given as a Qt URL ("qrc:/res/144.wav"). UI thread.
void PlayEffect(const QString &url);
// Sounds a sine tone. Any thread.
void Beep(int frequencyHz, int durationMs);

} // namespace sound
