#include "CIniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class CIniFileTest : public ::testing::Test
{
protected:
    QString folder = testsupport::MakeTempFolder(QStringLiteral("ini"));
    QString path = folder + QStringLiteral("/QLTX.ini");
    CIniFile ini{path};

    void Write(const char *text) { ASSERT_TRUE(testsupport::WriteFile(path, QByteArray(text))); }
};

TEST_F(CIniFileTest, MissingFileAndMissingKeysGiveTheDefaults)
{
    EXPECT_EQ(ini.ReadString(QStringLiteral("PIC"), QStringLiteral("Picture")), QStringLiteral("Picture"));
    EXPECT_EQ(ini.ReadInt(QStringLiteral("PICINDEX"), 0), 0);
    EXPECT_EQ(ini.ReadInt(QStringLiteral("NAMEDMETHOD"), 3), 3);
    Write("[OTHER]\nPIC=Elsewhere\n[QLTX]\nRECORD=R\n");
    EXPECT_EQ(ini.ReadString(QStringLiteral("PIC"), QStringLiteral("Picture")), QStringLiteral("Picture"))
        << "a key in another section is not ours";
}

TEST_F(CIniFileTest, IntegerReadingRules)
{
    struct Row
    {
        const char *value;
        int expected;
    };
    const Row rows[] = {
        {"41", 41},        {"abc", 0},    {"12abc", 12},    {"  7  ", 7},          {"", 0},
        {"-5", 0},         {"007", 7},    {"\"9\"", 9},     {"99999999999", INT_MAX}, {"2147483647", INT_MAX},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        Write((std::string("[QLTX]\nPICINDEX=") + row.value + "\n").c_str());
        EXPECT_EQ(ini.ReadInt(QStringLiteral("PICINDEX"), 123), row.expected);
    }
}

TEST_F(CIniFileTest, StringReadingRules)
{
    Write("; a comment\n"
          "[qltx]\n"
          "  pic  =  Bilder  \n"
          "RECORD=\"  quoted  \"\n"
          "PIC=second occurrence ignored\n"
          "# SAVEPATH=/commented\n"
          "EMPTY=\n"
          "[QLTX2]\n"
          "SAVEPATH=/not/ours\n");
    EXPECT_EQ(ini.ReadString(QStringLiteral("PIC"), {}), QStringLiteral("Bilder"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("RECORD"), {}), QStringLiteral("  quoted  "));
    EXPECT_EQ(ini.ReadString(QStringLiteral("SAVEPATH"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("EMPTY"), QStringLiteral("def")), QString());
}

TEST_F(CIniFileTest, LongValuesAreCutTo255Characters)
{
    const QString value = QString(300, QLatin1Char('x'));
    ini.WriteString(QStringLiteral("SAVEPATH"), value);
    EXPECT_EQ(ini.ReadString(QStringLiteral("SAVEPATH"), {}), value.left(255));
    const QString chinese = QString(300, QChar(0x56FE)); // 图
    ini.WriteString(QStringLiteral("SAVEPATH"), chinese);
    EXPECT_EQ(ini.ReadString(QStringLiteral("SAVEPATH"), {}), chinese.left(255)) << "characters, not bytes";
}

TEST_F(CIniFileTest, WritesCreateTheFileAndSectionAndKeepEverythingElse)
{
    ini.WriteInt(QStringLiteral("PICINDEX"), 1);
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("[QLTX]\nPICINDEX=1\n"));

    Write("[OTHER]\nA=1\n\n[QLTX]\nPIC=P\n; keep me\n\n[LAST]\nB=2\n");
    ini.WriteInt(QStringLiteral("PICINDEX"), 42);
    ini.WriteString(QStringLiteral("pic"), QStringLiteral("Q"));
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("[OTHER]\nA=1\n\n[QLTX]\npic=Q\n; keep me\nPICINDEX=42\n\n[LAST]\nB=2\n"));
    EXPECT_EQ(ini.ReadInt(QStringLiteral("PICINDEX"), 0), 42);
}

TEST_F(CIniFileTest, ALineBreakInAValueCannotAddOrBreakKeys)
{
    ini.WriteInt(QStringLiteral("PICINDEX"), 5);
    ini.WriteString(QStringLiteral("PIC"), QStringLiteral("evil\nPICINDEX=999\r\n[OTHER]"));
    EXPECT_EQ(ini.ReadInt(QStringLiteral("PICINDEX"), 0), 5);
    EXPECT_EQ(ini.ReadString(QStringLiteral("PIC"), {}), QStringLiteral("evil PICINDEX=999  [OTHER]"));
    ini.WriteInt(QStringLiteral("RECORDINDEX"), 3);
    EXPECT_EQ(ini.ReadInt(QStringLiteral("RECORDINDEX"), 0), 3) << "the section must still be whole";
}

TEST_F(CIniFileTest, AnUnwritableFileKeepsItsContentAndWritesAreSilent)
{
    ini.WriteInt(QStringLiteral("PICINDEX"), 8);
    CIniFile nowhere(folder + QStringLiteral("/missing/folder/QLTX.ini"));
    nowhere.WriteInt(QStringLiteral("PICINDEX"), 9);
    EXPECT_EQ(nowhere.ReadInt(QStringLiteral("PICINDEX"), 0), 0);
    EXPECT_EQ(ini.ReadInt(QStringLiteral("PICINDEX"), 0), 8);
}

} // namespace
