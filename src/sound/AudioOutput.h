#pragma once

#include <QAudioDevice>

namespace sound {

// The desktop's default audio output, or a null device when there is none. Asking Qt
// Multimedia for it the first time connects to the sound server; on a machine without
// one Qt's audio back end says so on the terminal ("PulseAudioService: ..."), which is no
// news to the user: the sound is silent then. That notice is kept off the terminal while
// the output is looked up; every other message passes as before. Application thread.
QAudioDevice DefaultAudioOutput();

} // namespace sound
