/*
 * Checks DecodeFile from picture file to result set, with a scripted library in place of a real
 * reader. Each test scripts the codes that every decode reports, writes a uniform picture into a
 * temporary folder, decodes it, then compares the results or the first pixel recorded for each
 * pass. The script and records are globals inside the loaded library, so FakeKit and
 * BarcodeLibrary must open the same path, and a reset has to separate one run from the next.
 */
#include "FakeKit.h"
#include "barcode/BarcodeLibrary.h"
#include "barcode/DecodeFile.h"
#include "common/TestSupport.h"
#include "imagekit/Picture.h"

#include <gtest/gtest.h>

namespace {

class DecodeFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Loading comes first because Reset looks its export up through the handle that Load
        // stores. A failed ASSERT here also keeps the test body from running.
        ASSERT_TRUE(m_fake.Load()) << "libFakeBarcodeKit.so beside the tests";
        ASSERT_TRUE(m_library.BindPath(FakeKit::Path()));
        m_fake.Reset();
        m_folder = testsupport::MakeTempFolder(QStringLiteral("decode"));
    }

    // Every pixel has the same value, so the first pixel the fake records tells how a pass treated
    // the whole picture. The type is independent of the name's extension, which lets a test save
    // one format under another's suffix.
    QString UniformPicture(const QString &name, int width, int height, uint8_t value, core::ImageType type = core::ImageType::Png)
    {
        imagekit::Picture picture(width, height, 8);
        for (int y = 0; y < height; ++y)
            std::fill_n(picture.ScanLine(y), width, value);
        const QString path = m_folder + QLatin1Char('/') + name;
        EXPECT_TRUE(picture.Save(path, type));
        return path;
    }

    FakeKit m_fake;
    BarcodeLibrary m_library;
    QString m_folder;
};

TEST_F(DecodeFileTest, DedupeKeepsEverythingOfPassZeroAndDropsLaterRepeats)
{
    m_fake.SetCodes({{"QRCode", "same"}, {"QRCode", "same"}, {"Code128", "same"}});
    const BarcodeResultSet results = DecodeFile(UniformPicture(QStringLiteral("a.png"), 8, 8, 50), m_library);
    // Pass 0 keeps both identical QR codes; the Code128 with the same text is a
    // different code; passes 1 to 7 add nothing.
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].type, QStringLiteral("QRCode"));
    EXPECT_EQ(results[1].type, QStringLiteral("QRCode"));
    // The fake places code i at x = 10 + i, y = 20 + i, so the y of 22 below shows this is the
    // third code of a decode.
    EXPECT_EQ(results[2].type, QStringLiteral("Code128"));
    EXPECT_EQ(results[0].x, 10);
    EXPECT_EQ(results[2].y, 22);
    EXPECT_EQ(m_fake.FirstPixels().size(), 8u);
}

TEST_F(DecodeFileTest, LaterPassesAddCodesTheyFindNew)
{
    // The content names the first pixel, which the binarization changes: 15 in pass 0,
    // then 255 up to threshold 10 and 0 from threshold 20. Each new content is added once.
    m_fake.SetCodes({{"QRCode", "v$v"}});
    const BarcodeResultSet results = DecodeFile(UniformPicture(QStringLiteral("b.png"), 8, 8, 15), m_library);
    QStringList contents;
    for (const BarcodeResult &result : results)
        contents << result.content;
    EXPECT_EQ(contents, (QStringList{QStringLiteral("v15"), QStringLiteral("v255"), QStringLiteral("v0")}));
}

TEST_F(DecodeFileTest, PassesUseThresholdsAroundHalfOtsu)
{
    struct Row
    {
        const char *name;
        int width, height;
        uint8_t value;
        // Pass 0 gives the grey value itself; a later pass gives 255 when the value is above its
        // threshold, otherwise 0. For 85 the threshold 80 gives 255 and 90 gives 0, while 95 is
        // still above 90 and first turns 0 at 100.
        std::vector<int> firstPixels;
    };
    // Uniform picture: T = 1, thresholds 0, -10, 10, -20, 20, -30, 30.
    // Two pixels high: T = 160, thresholds 80, 70, 90, 60, 100, 50, 110.
    const std::vector<Row> rows = {
        {"uniform 5", 9, 7, 5, {5, 255, 255, 0, 255, 0, 255, 0}},
        {"two pixels high, 85", 9, 2, 85, {85, 255, 255, 0, 255, 0, 255, 0}},
        {"two pixels high, 95", 9, 2, 95, {95, 255, 255, 255, 255, 0, 255, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Without this the pixels of the previous row would stay at the front of the record. No
        // codes are scripted, as decodes are recorded even when they find nothing.
        m_fake.Reset();
        DecodeFile(UniformPicture(QStringLiteral("%1.png").arg(row.name), row.width, row.height, row.value), m_library);
        EXPECT_EQ(m_fake.FirstPixels(), row.firstPixels);
    }
}

TEST_F(DecodeFileTest, TheLibraryGetsTheSizeAndPaddedRows)
{
    // 7 pixels wide: rows padded to 8 bytes; a JPEG named .png loads through the fallback.
    m_fake.SetCodes({{"QRCode", "x"}});
    const QString path = UniformPicture(QStringLiteral("odd.png"), 7, 3, 200, core::ImageType::Jpeg);
    EXPECT_EQ(DecodeFile(path, m_library).size(), 1);
    const auto [width, height] = m_fake.LastSize();
    // The width expected is the picture's own 7, not the padded row length of 8.
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 3);
}

TEST_F(DecodeFileTest, NothingToReadGivesAnEmptySet)
{
    // With a code scripted, any decode that did run would return a result, so an empty set can't
    // come from an empty script.
    m_fake.SetCodes({{"QRCode", "x"}});
    const QString broken = m_folder + QStringLiteral("/broken.jpg");
    ASSERT_TRUE(testsupport::WriteFile(broken, QByteArrayLiteral("\xff\xd8\xff\xe0 not a picture")));
    struct Row
    {
        const char *name;
        QString path;
    };
    const std::vector<Row> rows = {
        {"missing file", m_folder + QStringLiteral("/none.png")},
        {"corrupt picture", broken},
        {"empty path", QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(DecodeFile(row.path, m_library).isEmpty());
    }
    EXPECT_TRUE(m_fake.FirstPixels().empty()) << "the library is not called without a picture";
}

TEST_F(DecodeFileTest, MissingLibraryFindsNothing)
{
    // A separate instance is needed, since SetUp has already bound m_library to the fake.
    BarcodeLibrary missing;
    EXPECT_FALSE(missing.BindPath(m_folder + QStringLiteral("/libNothing.so")));
    EXPECT_FALSE(missing.HasLaLibBarcode_Decode());
    EXPECT_TRUE(DecodeFile(UniformPicture(QStringLiteral("c.png"), 8, 8, 9), missing).isEmpty());
}

TEST_F(DecodeFileTest, StopsAtThePassBoundaryWhenNoLongerWanted)
{
    m_fake.SetCodes({{"QRCode", "v$v"}});
    // Asked once before the picture is loaded, then before every pass.
    int asked = 0;
    // Calls 1 to 4 return true: one before loading and one each before passes 0, 1 and 2. The
    // fifth returns false, leaving three decodes.
    DecodeFile(UniformPicture(QStringLiteral("d.png"), 8, 8, 50), m_library, [&] { return ++asked <= 4; });
    EXPECT_EQ(m_fake.FirstPixels().size(), 3u);

    // A request no longer wanted when it begins does not decode at all.
    m_fake.Reset();
    // Reset also cleared the script, so it is set again.
    m_fake.SetCodes({{"QRCode", "v$v"}});
    EXPECT_TRUE(DecodeFile(UniformPicture(QStringLiteral("e.png"), 8, 8, 50), m_library, [] { return false; }).isEmpty());
    EXPECT_TRUE(m_fake.FirstPixels().empty());
}

} // namespace
