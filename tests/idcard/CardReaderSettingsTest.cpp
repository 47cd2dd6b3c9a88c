/*
 * Checks how the two fixed values are read from an ini file. Each row writes its own file, reads
 * the settings back and compares both numbers.
 */
#include "common/TestSupport.h"
#include "idcard/CardReaderSettings.h"
#include "settings/CIniFile.h"

#include <gtest/gtest.h>

TEST(CardReaderSettings, FixedValuesFromTheSettingsFile)
{
    struct Row
    {
        const char *what;
        QByteArray ini;
        int32_t fixed1, fixed2;
    };
    // Each value falls back to its default by itself, as the hexadecimal row shows. A number must
    // be whole, so 12x is refused, and 4294967296 (2^32) must not wrap to 0.
    const Row rows[] = {
        {"no file", QByteArray(), RDCARD_DEFAULT_FIXED1, RDCARD_DEFAULT_FIXED2},
        {"decimal", "[QLTX]\nRDCARDFIXED1=1234\nRDCARDFIXED2=-5\n", 1234, -5},
        {"hexadecimal", "[QLTX]\nRDCARDFIXED1=0x10\n", 16, RDCARD_DEFAULT_FIXED2},
        {"not a number", "[QLTX]\nRDCARDFIXED1=abc\nRDCARDFIXED2=12x\n", RDCARD_DEFAULT_FIXED1, RDCARD_DEFAULT_FIXED2},
        {"beyond 32 bits", "[QLTX]\nRDCARDFIXED1=4294967296\n", RDCARD_DEFAULT_FIXED1, RDCARD_DEFAULT_FIXED2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = testsupport::MakeTempFolder(QStringLiteral("ini")) + QStringLiteral("/QLTX.ini");
        // An empty row writes nothing, so the reader meets a missing file.
        if (!row.ini.isEmpty()) {
            ASSERT_TRUE(testsupport::WriteFile(path, row.ini));
        }
        const CardReaderSettings settings = ReadCardReaderSettings(settings::CIniFile(path));
        EXPECT_EQ(settings.fixed1, row.fixed1);
        EXPECT_EQ(settings.fixed2, row.fixed2);
        EXPECT_TRUE(settings.libraryPath.isEmpty());
    }
}
