#include "Sound.h"

#include "SoundModuleAbi.h"
#include "platform/RuntimeLibrary.h"

#include <dlfcn.h>

namespace sound {
namespace {

struct Module
{
    TervioSoundPlayEffectFn playEffect = nullptr;
    TervioSoundBeepFn beep = nullptr;
};

// Loaded once, from whichever thread asks first; never unloaded, since the sounds it
// plays may outlast any caller.
const Module &LoadedModule()
{
    static const Module module = [] {
        Module m;
        if (void *handle = platform::LoadForGood(QString::fromLatin1(kModuleName))) {
            m.playEffect = reinterpret_cast<TervioSoundPlayEffectFn>(::dlsym(handle, TERVIO_SOUND_PLAY_EFFECT));
            m.beep = reinterpret_cast<TervioSoundBeepFn>(::dlsym(handle, TERVIO_SOUND_BEEP));
        }
        return m;
    }();
    return module;
}

} // namespace

void PlayEffect(const QString &url)
{
    if (const auto play = LoadedModule().playEffect)
        play(url.toUtf8().constData());
}

void Beep(int frequencyHz, int durationMs)
{
    if (const auto beep = LoadedModule().beep)
        beep(frequencyHz, durationMs);
}

} // namespace sound
