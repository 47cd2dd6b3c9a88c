/*
 * Checks how a photograph gets its name from the naming method, the counter kept in the settings
 * file and a given time. MakeCaptureName reads the counter, passes over names already in the
 * folder and stores the following number before it returns, so the tests prepare both beforehand:
 * WriteInt sets the counter and Touch occupies names. The counter lasts from one call to the next
 * within a test, so a test resets it before it expects a given number.
 */
#include "capture/CaptureNaming.h"
#include "common/TestSupport.h"
#include "settings/CIniFile.h"

#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("PICINDEX");

class CaptureNamingTest : public ::testing::Test
{
protected:
    QString folder = testsupport::MakeTempFolder(QStringLiteral("names"));
    settings::CIniFile ini{folder + QStringLiteral("/QLTX.ini")};
    QString pictures = folder + QStringLiteral("/Picture");
    QDateTime when{QDate(2015, 3, 9), QTime(8, 5, 3)};

    CaptureName Next(int method, const QString &ext = QStringLiteral("jpg"))
    {
        return MakeCaptureName(ini, method, kKey, pictures, ext, when);
    }
    void Touch(const QString &name) { testsupport::WriteFile(pictures + QLatin1Char('/') + name, "x"); }
};

TEST_F(CaptureNamingTest, EachMethodFormsItsStemAndNextCounter)
{
    struct Row
    {
        int method;
        int counter;
        const char *stem;
        int next;
    };
    // The next counter follows the number used, not the one stored: method 0 turns 4 into 5 and
    // stores 7. Method 3 appends the counter to the 14 date and time digits without padding.
    const Row rows[] = {
        {2, 41, "41", 42},
        {2, 0, "0", 1},
        {3, 7, "201503090805037", 8},
        {3, 12, "2015030908050312", 13},
        {0, 4, "5", 7},   // odd: an even counter moves up to the next odd number
        {0, 5, "5", 7},
        {0, 0, "1", 3},
        {1, 4, "4", 6},   // even
        {1, 5, "6", 8},
        {1, 0, "0", 2},
        {7, 9, "9", 10},  // unknown methods name like the integer method
        {-1, 3, "3", 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "method " << row.method << " counter " << row.counter);
        ini.WriteInt(kKey, row.counter);
        const CaptureName name = Next(row.method);
        EXPECT_EQ(name.stem, QString::fromLatin1(row.stem));
        EXPECT_EQ(name.path, pictures + QLatin1Char('/') + QLatin1String(row.stem) + QStringLiteral(".jpg"));
        EXPECT_EQ(name.nextCounter, row.next);
        EXPECT_EQ(ini.ReadInt(kKey, -1), row.next) << "the next counter is written back at once";
    }
}

TEST_F(CaptureNamingTest, OddAndEvenMethodsInterleaveAStack)
{
    QStringList fronts, backs;
    for (int i = 0; i < 3; ++i)
        fronts << Next(0).stem;
    // Without this reset the counter would still be 7 from the third front, and the backs would
    // start at 8.
    ini.WriteInt(kKey, 0);
    for (int i = 0; i < 3; ++i)
        backs << Next(1).stem;
    EXPECT_EQ(fronts, QStringList({"1", "3", "5"}));
    EXPECT_EQ(backs, QStringList({"0", "2", "4"}));
}

TEST_F(CaptureNamingTest, FirstPhotographWithNoSettingsFileStartsAtZeroAndCreatesTheFile)
{
    EXPECT_EQ(Next(2).stem, QStringLiteral("0"));
    EXPECT_EQ(testsupport::ReadFile(ini.Path()), QByteArray("[QLTX]\nPICINDEX=1\n"));
}

TEST_F(CaptureNamingTest, ExistingFilesAreNeverReused)
{
    ini.WriteInt(kKey, 41);
    Touch(QStringLiteral("41.jpg"));
    Touch(QStringLiteral("42.jpg"));
    Touch(QStringLiteral("43.png")); // another extension does not block the name
    CaptureName name = Next(2);
    EXPECT_EQ(name.stem, QStringLiteral("43"));
    EXPECT_EQ(ini.ReadInt(kKey, -1), 44);

    // 3 and 5 are taken, so the search steps by two to 7 and stores 9.
    ini.WriteInt(kKey, 3);
    Touch(QStringLiteral("3.jpg"));
    Touch(QStringLiteral("5.jpg"));
    name = Next(0);
    EXPECT_EQ(name.stem, QStringLiteral("7")) << "the odd method keeps to odd numbers";
    EXPECT_EQ(ini.ReadInt(kKey, -1), 9);

    ini.WriteInt(kKey, 7);
    Touch(QStringLiteral("201503090805037.jpg"));
    EXPECT_EQ(Next(3).stem, QStringLiteral("201503090805038"));
}

TEST_F(CaptureNamingTest, AnUnwritableSettingsFileStillNamesButCannotAdvance)
{
    // Writing fails here, so both calls read 0. Only the file left under 0.jpg moves the second
    // name on to 1.
    settings::CIniFile broken(folder + QStringLiteral("/no/such/folder/QLTX.ini"));
    const CaptureName first = MakeCaptureName(broken, 2, kKey, pictures, QStringLiteral("jpg"), when);
    EXPECT_EQ(first.stem, QStringLiteral("0"));
    Touch(QStringLiteral("0.jpg"));
    const CaptureName second = MakeCaptureName(broken, 2, kKey, pictures, QStringLiteral("jpg"), when);
    EXPECT_EQ(second.stem, QStringLiteral("1")) << "the saved file is not replaced";
}

TEST_F(CaptureNamingTest, TheCounterNearTheTopWrapsInsteadOfOverflowing)
{
    // One more than INT_MAX would overflow, so the counter restarts at 0 once that number has been
    // used.
    ini.WriteInt(kKey, INT_MAX);
    const CaptureName name = Next(2);
    EXPECT_EQ(name.stem, QString::number(INT_MAX));
    EXPECT_EQ(ini.ReadInt(kKey, -1), 0);
    ini.WriteInt(kKey, INT_MAX);
    EXPECT_EQ(Next(1).stem, QStringLiteral("0")) << "INT_MAX is odd, so the even method wraps to 0";
}

TEST(CaptureStem, DatePartsAreZeroPadded)
{
    // The year 987 becomes 0987, which keeps the date and time at 14 digits; only the counter's
    // length varies.
    EXPECT_EQ(CaptureStem(3, 0, QDateTime(QDate(987, 1, 2), QTime(3, 4, 5))), QStringLiteral("098701020304050"));
    EXPECT_EQ(CaptureStem(3, 123, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))),
              QStringLiteral("20261231235959123"));
}

} // namespace
