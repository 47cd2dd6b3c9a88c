// What the live picture says about a recording and a burst.
#include "capture/CaptureActivity.h"

#include <gtest/gtest.h>

using namespace captureactivity;

TEST(CaptureActivity, TimesAreWholeSecondsAndTheCountdownRoundsUp)
{
    // Part seconds are dropped, so 59999 ms still reads 0:59. 3723000 ms is 3600 + 120 + 3
    // seconds: from an hour on, the minutes get two digits. A negative time reads as zero.
    const std::pair<qint64, const char *> elapsed[] = {
        {0, "0:00"}, {999, "0:00"}, {7000, "0:07"}, {59999, "0:59"}, {60000, "1:00"},
        {754000, "12:34"}, {3723000, "1:02:03"}, {-5, "0:00"},
    };
    for (const auto &[ms, text] : elapsed) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(ElapsedText(ms), QString::fromUtf8(text));
    }
    // A started second counts as a whole one: 1 ms gives 1 and 1001 ms gives 2, so 0 means that no
    // time is left.
    const std::pair<qint64, int> countdown[] = {{0, 0}, {-20, 0}, {1, 1}, {1000, 1}, {1001, 2}, {2999, 3}};
    for (const auto &[ms, seconds] : countdown) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(SecondsToNext(ms), seconds);
    }
}

TEST(CaptureActivity, EachRunningActivityHasItsLine)
{
    CaptureActivity idle;
    EXPECT_TRUE(idle.IsIdle());
    EXPECT_TRUE(RecordingText(idle).isEmpty());
    EXPECT_TRUE(BurstText(idle).isEmpty());

    // 65000 ms is cut to 1:05, while 1500 ms rounds up to 2 seconds.
    CaptureActivity both;
    both.recording = true;
    both.recordingMs = 65000;
    both.bursting = true;
    both.burstTaken = 3;
    both.msToNextShot = 1500;
    EXPECT_FALSE(both.IsIdle());
    EXPECT_EQ(RecordingText(both), QStringLiteral("录像 1:05"));
    EXPECT_EQ(BurstText(both), QStringLiteral("连拍 3 张，2 秒后拍下一张"));
}
