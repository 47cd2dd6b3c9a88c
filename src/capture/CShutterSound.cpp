/*
 * Hands the shutter sound's resource path to the sound module's effect player.
 */
#include "CShutterSound.h"

#include "sound/Sound.h"

CShutterSound::CShutterSound(QObject *parent) : QObject(parent) {}

CShutterSound::~CShutterSound() = default;

void CShutterSound::Play()
{
    sound::PlayEffect(QString::fromLatin1(kSource));
}
