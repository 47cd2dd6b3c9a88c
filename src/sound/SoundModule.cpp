// The exports of libTervioSound.so.
#include "ApplicationObject.h"
#include "AudioOutput.h"
#include "CTonePlayer.h"
#include "SoundModuleAbi.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

// One sound effect at a time, remade when the file or the default output changes.
// Lives on the application's thread and is deleted with the application.
class EffectPlayer : public QObject
{
public:
    using QObject::QObject;

    void Play(const QUrl &source)
    {
        // Without an output there is nothing to play into; asking the effect anyway would
        // only produce warnings.
        const QAudioDevice output = sound::DefaultAudioOutput();
        if (output.isNull())
            return;
        if (!m_effect || m_effect->audioDevice() != output || m_effect->source() != source) {
            delete m_effect;
            m_effect = new QSoundEffect(output, this);
            m_effect->setSource(source);
        }
        // The effect loads the sound once and plays it without blocking; a sound asked for
        // while the last one still plays starts it again.
        m_effect->stop();
        m_effect->play();
    }

private:
    QPointer<QSoundEffect> m_effect;
};

} // namespace

extern "C" __attribute__((visibility("default"))) void TervioSoundPlayEffect(const char *url)
{
    if (!QCoreApplication::instance() || !url)
        return;
    ApplicationObject<EffectPlayer>()->Play(QUrl(QString::fromUtf8(url)));
}

extern "C" __attribute__((visibility("default"))) void TervioSoundBeep(int frequencyHz, int durationMs)
{
    CTonePlayer::Beep(frequencyHz, durationMs);
}
