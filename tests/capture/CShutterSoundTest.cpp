/*
 * Reads the header of the shutter click's wave resource at fixed offsets and checks its format and
 * length, then plays the sound where no audio output exists to see that the call returns.
 */
#include "capture/CShutterSound.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

TEST(CShutterSound, TheResourceIsAShortPcmWave)
{
    QFile file(QStringLiteral(":/res/144.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wave = file.readAll();
    // The reads below reach up to byte 43 of the header, so a shorter file has to end the test
    // here.
    ASSERT_GT(wave.size(), 44);
    EXPECT_EQ(wave.left(4), QByteArray("RIFF"));
    EXPECT_EQ(wave.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(qFromLittleEndian<quint16>(wave.constData() + 20), 1) << "PCM";
    const quint32 rate = qFromLittleEndian<quint32>(wave.constData() + 24);
    const quint32 bytesPerSecond = qFromLittleEndian<quint32>(wave.constData() + 28);
    const quint32 dataBytes = qFromLittleEndian<quint32>(wave.constData() + 40);
    EXPECT_EQ(wave.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(qsizetype(dataBytes) + 44, wave.size());
    ASSERT_GT(rate, 0u);
    // Playing time is data bytes over bytes per second: 4410 bytes at 44100 bytes per second would
    // be 0.1 s, inside both limits.
    const double seconds = double(dataBytes) / bytesPerSecond;
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 0.5) << "a click, not a tune";
}

TEST(CShutterSound, PlayingWithoutAnAudioOutputDoesNothingAndReturns)
{
    // The test machine has no sound card: each shot simply returns.
    CShutterSound sound;
    for (int i = 0; i < 3; ++i)
        sound.Play();
    SUCCEED();
}
