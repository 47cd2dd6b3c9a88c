// The shutter key's rules: which keys can be it, and how it is kept in the settings.
#include "prefs/ShutterKey.h"

#include <gtest/gtest.h>

using namespace shutterkey;

TEST(ShutterKey, AStoredNameGivesItsKeyOrF8)
{
    const struct
    {
        const char *stored;
        int key;
    } rows[] = {
        {"F8", Qt::Key_F8},
        {" F9 ", Qt::Key_F9},
        {"PgDown", Qt::Key_PageDown}, // what many foot pedals send
        {"B", Qt::Key_B},
        {"", Qt::Key_F8},
        {"Ctrl+F9", Qt::Key_F8},    // a combination is not one key
        {"F9, F10", Qt::Key_F8},    // nor are two
        {"Esc", Qt::Key_F8},        // leaves windows
        {"Tab", Qt::Key_F8},        // moves the focus
        {"Shift", Qt::Key_F8},      // a modifier alone
        {"no such key", Qt::Key_F8},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.stored);
        EXPECT_EQ(KeyOfName(QString::fromUtf8(row.stored)), row.key);
    }
    EXPECT_EQ(kDefaultKey, int(Qt::Key_F8));
}

TEST(ShutterKey, AKeyIsStoredByANameThatGivesItBack)
{
    for (const int key : {int(Qt::Key_F8), int(Qt::Key_F12), int(Qt::Key_PageDown), int(Qt::Key_Space), int(Qt::Key_B),
                          int(Qt::Key_Pause), int(Qt::Key_VolumeUp)}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(CanBeShutterKey(key));
        EXPECT_EQ(KeyOfName(KeyName(key)), key);
    }
    for (const int key : {0, int(Qt::Key_Escape), int(Qt::Key_Tab), int(Qt::Key_Backtab), int(Qt::Key_Control),
                          int(Qt::Key_Alt), int(Qt::Key_unknown), int(Qt::ControlModifier | Qt::Key_F8)}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(CanBeShutterKey(key));
        EXPECT_EQ(KeyName(key), QStringLiteral("F8")) << "what cannot be the key is stored as the default";
    }
}
