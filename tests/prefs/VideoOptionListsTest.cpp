/*
 * Pins the entry lists of the video options, the defaults that index into them, and the numbers
 * read back from entry texts. Since defaults are kept as indexes, adding or moving an entry
 * changes what they select, and these checks catch that. The last test covers the factors that
 * take the current picture size to the chosen one, or no value when there is nothing to scale.
 */
#include "camera/ResolutionScale.h"
#include "prefs/VideoOptionLists.h"

#include <gtest/gtest.h>

TEST(VideoOptionLists, EntriesAndDefaults)
{
    using namespace videooptions;
    const QStringList intervals = IntervalTexts();
    // Both ends count: 3 to 60 seconds is 58 entries, and quality 10 to 100 below is 91.
    ASSERT_EQ(intervals.size(), 58);
    EXPECT_EQ(intervals.first(), QStringLiteral("3 秒"));
    EXPECT_EQ(intervals.last(), QStringLiteral("60 秒"));
    const QStringList quality = QualityTexts();
    ASSERT_EQ(quality.size(), 91);
    EXPECT_EQ(quality[kDefaultQualityIndex], QStringLiteral("75"));
    EXPECT_EQ(QualityOfIndex(0), 10);
    EXPECT_EQ(QualityOfIndex(90), 100);
    EXPECT_EQ(DpiTexts()[kDefaultDpiIndex], QStringLiteral("200"));
    EXPECT_EQ(RecordingFormats()[kDefaultRecordingFormat], QStringLiteral("WMV"));
    EXPECT_EQ(RecordingSizes()[kDefaultRecordingSize], QStringLiteral("1600 X 1200"));
    EXPECT_EQ(RecordingQualities()[kDefaultRecordingQuality], QStringLiteral("清晰"));
    EXPECT_EQ(ColourModes()[kDefaultColourMode], QStringLiteral("彩色"));
    EXPECT_EQ(ResolutionText(2592, 1944), QStringLiteral("2592 X 1944"));
}

TEST(VideoOptionLists, NumbersReadFromEntryTexts)
{
    struct Row
    {
        const char *text;
        int dpi;
        int interval;
    };
    // The row "200" separates the two readers: LeadingNumber gives 200, but IntervalSeconds gives
    // 2, as if the two characters of " 秒" had been cut off. It therefore suits interval entries
    // alone. Without a leading digit both give 0.
    const Row rows[] = {
        {"3 秒", 3, 3}, {"15 秒", 15, 15}, {"60 秒", 60, 60}, {"200", 200, 2},
        {"", 0, 0},     {"秒", 0, 0},      {"x 秒", 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(videooptions::LeadingNumber(QString::fromUtf8(r.text)), r.dpi);
        EXPECT_EQ(videooptions::IntervalSeconds(QString::fromUtf8(r.text)), r.interval);
    }
}

TEST(ResolutionScale, FactorsOfTheChosenOverTheCurrentSize)
{
    struct Row
    {
        QSize chosen, current;
        bool swap;
        bool change;
        float x, y;
    };
    // 2592 / 1280 = 2.025 and 1944 / 720 = 2.7. Swapping exchanges the two finished factors; it
    // does not divide width by height. Where no change is expected, x and y are not compared.
    const Row rows[] = {
        {{2592, 1944}, {1280, 720}, false, true, 2.025f, 2.7f},
        {{2592, 1944}, {1280, 720}, true, true, 2.7f, 2.025f},
        {{1280, 720}, {1280, 720}, false, false, 1, 1},
        {{640, 480}, {0, 0}, false, false, 1, 1}, // an engine without a size: nothing to divide by
        {{0, 0}, {640, 480}, false, false, 1, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.chosen.width() << "x" << r.chosen.height() << " swap " << r.swap);
        const std::optional<ScaleFactors> f = ResolutionScale(r.chosen, r.current, r.swap);
        ASSERT_EQ(f.has_value(), r.change);
        if (f) {
            EXPECT_FLOAT_EQ(f->x, r.x);
            EXPECT_FLOAT_EQ(f->y, r.y);
        }
    }
}
