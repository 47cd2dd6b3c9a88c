/*
 * Checks generated tones by examining their raw samples, and the beep by calling it and waiting to
 * see that nothing goes wrong.
 */
#include "common/TestSupport.h"
#include "sound/CTonePlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST(CTonePlayer, ToneHasTheAskedFrequencyAndLength)
{
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    const QByteArray tone = CTonePlayer::MakeTone(format, 1500, 300);
    // 300 ms at 48000 frames a second are 14400 frames, and with 2 bytes each 28800 bytes.
    ASSERT_EQ(tone.size(), 48000 * 300 / 1000 * 2);
    const auto *s = reinterpret_cast<const qint16 *>(tone.constData());
    const int frames = static_cast<int>(tone.size() / 2);
    int crossings = 0, peak = 0;
    for (int i = 1; i < frames; ++i) {
        // Adds one whenever neighbouring samples differ in sign, with zero counted as positive.
        crossings += (s[i - 1] < 0) != (s[i] < 0);
        peak = std::max(peak, std::abs(int(s[i])));
    }
    // Two zero crossings per period: 1500 Hz for 0.3 s gives 900.
    EXPECT_NEAR(crossings, 900, 4);
    EXPECT_GT(peak, 8000);
    EXPECT_LT(std::abs(int(s[0])), 200); // fades in
    EXPECT_LT(std::abs(int(s[frames - 1])), 200); // and out
}

TEST(CTonePlayer, EveryChannelAndSampleFormat)
{
    for (QAudioFormat::SampleFormat sampleFormat :
        {QAudioFormat::UInt8, QAudioFormat::Int16, QAudioFormat::Int32, QAudioFormat::Float}) {
        SCOPED_TRACE(int(sampleFormat));
        QAudioFormat format;
        format.setSampleRate(8000);
        format.setChannelCount(2);
        format.setSampleFormat(sampleFormat);
        const QByteArray tone = CTonePlayer::MakeTone(format, 1500, 300);
        const int frameBytes = format.bytesPerFrame();
        ASSERT_EQ(tone.size(), 2400 * frameBytes);
        // The first half of a frame is one channel and the second half the other. Comparing them
        // as bytes works for each format without decoding it, and a step of 37 takes samples
        // across the whole tone.
        for (int i = 0; i < 2400; i += 37)
            EXPECT_EQ(std::memcmp(tone.constData() + i * frameBytes, tone.constData() + i * frameBytes + frameBytes / 2,
                          frameBytes / 2),
                0);
    }
    // A format left as constructed has no sample type, so there is nothing to generate and the
    // result is empty.
    QAudioFormat unknown;
    EXPECT_TRUE(CTonePlayer::MakeTone(unknown, 1500, 300).isEmpty());
}

TEST(CTonePlayer, BeepWithoutAnAudioDeviceIsHarmless)
{
    // The test machine may have no audio output at all; the beep must then be silent.
    CTonePlayer::Beep(1500, 300);
    // Asked for again at once, while the first beep may still be under way.
    CTonePlayer::Beep(1500, 300);
    // The condition never holds, so this waits out the 400 ms, longer than a beep of 300 ms takes.
    testsupport::WaitFor([] { return false; }, 400);
    SUCCEED();
}
