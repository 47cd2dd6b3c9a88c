#include "CShutterSound.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

CShutterSound::CShutterSound(QObject *parent) : QObject(parent) {}

CShutterSound::~CShutterSound() = default;

void CShutterSound::Play()
{
    // Without an output there is nothing to play into; asking the effect anyway would
    // only produce warnings.
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull())
        return;
    if (!m_effect || m_effect->audioDevice() != output) {
        delete m_effect;
        m_effect = new QSoundEffect(output, this);
        m_effect->setSource(QUrl(QString::fromLatin1(kSource)));
    }
    // The effect loads the sound once and plays it without blocking; a shot fired
    // while the last one still sounds starts it again.
    m_effect->stop();
    m_effect->play();
}
