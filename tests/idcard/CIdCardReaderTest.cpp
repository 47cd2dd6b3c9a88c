// CIdCardReader through real read cycles: libRdCard.so over a feed folder, and a
// scripted library for the library's misbehaviours.
#include "IdCardTestSupport.h"
#include "common/TestSupport.h"
#include "idcard/CIdCardReader.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace idcardtest;

namespace {

// Names the reader leaves beside its prefix while a card is being read. They are joined to
// FilePrefix() with no separator, so the first becomes "idcardwz.txt" in the user's temp folder.
const char *const kCardFiles[] = {"wz.txt", "zp.bmp", "pic.wlt", "wx.txt"};

// Gives a test its own feed folder, the environment that goes with it and a beep counter. Readers
// made by MakeReader write to that counter, so they have to be destroyed before the fixture.
class IdCardReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder comes first because FeedEnvironment is built from its path.
        m_feed = testsupport::MakeTempFolder(QStringLiteral("feed"));
        m_env = std::make_unique<FeedEnvironment>(m_feed);
    }

    std::unique_ptr<CIdCardReader> MakeReader(CardReaderSettings settings = {})
    {
        auto reader = std::make_unique<CIdCardReader>(settings);
        // The callback holds a pointer to the fixture and runs on whichever thread drives the
        // reader; under RunCycle that is not the test's thread.
        reader->SetBeep([this] { ++m_beeps; });
        return reader;
    }

    // Runs one cycle on a thread of its own, as the dialog does; a cycle that does not
    // end within a generous bound is stopped and reported.
    static bool RunCycle(CIdCardReader &reader, bool *cycleResult, int boundMs = 15000)
    {
        // std::launch::async is needed: a deferred task would make wait_for return "deferred"
        // rather than "ready", and the bound would mean nothing. The reader is captured by
        // reference, so it must outlive the future.
        auto done = std::async(std::launch::async, [&reader] { return reader.ReadCycle(); });
        if (done.wait_for(std::chrono::milliseconds(boundMs)) != std::future_status::ready) {
            // Stop has to be requested before get(), which blocks until the cycle ends; a reader
            // still polling would otherwise keep the test waiting.
            reader.RequestStop();
            *cycleResult = done.get();
            // The return value says whether the cycle ended in time; what ReadCycle itself
            // returned goes to cycleResult in both cases. Callers therefore assert the one and
            // check the other.
            return false;
        }
        *cycleResult = done.get();
        return true;
    }

    // No photo (nullopt) writes no zp.bmp, while an empty array writes a file of zero bytes; the
    // photo tests depend on that difference. A failed ASSERT leaves just this helper, and the
    // calling test goes on.
    void LayCardFolder(const QString &card, const QByteArray &text, const std::optional<QByteArray> &photo)
    {
        const QString dir = m_feed + QLatin1Char('/') + card + QLatin1Char('/');
        ASSERT_TRUE(testsupport::WriteFile(dir + "wz.txt", text));
        if (photo) {
            ASSERT_TRUE(testsupport::WriteFile(dir + "zp.bmp", *photo));
        }
    }

    static void ExpectNoCardFilesLeft()
    {
        for (const char *name : kCardFiles) {
            SCOPED_TRACE(name);
            // EXPECT rather than ASSERT, so that one leftover file does not hide the others; the
            // trace tells which name it was.
            EXPECT_FALSE(QFileInfo::exists(CIdCardReader::FilePrefix() + QLatin1String(name)));
        }
    }

    QString m_feed;
    // Held by pointer because it can be built only once SetUp knows the feed folder.
    std::unique_ptr<FeedEnvironment> m_env;
    // Atomic because cycles run through std::async beep on their own thread while the test reads
    // the count.
    std::atomic<int> m_beeps {0};
};

} // namespace

TEST_F(IdCardReaderTest, FilePrefixIsInThePrivateFolder)
{
    EXPECT_EQ(CIdCardReader::FilePrefix(), platform::UserTempFolder() + QStringLiteral("idcard"));
    // Mode 0700 keeps other users out of the folder in which the holder's data lies for the length
    // of a read.
    EXPECT_EQ(FileMode(platform::UserTempFolder()), 0700);
}

TEST_F(IdCardReaderTest, FullCycleWithACardFromTheTool)
{
    // The nation goes in as code "56" and is expected back as the name 基诺, so this run also covers
    // the code lookup. The two validity dates come back joined by a hyphen.
    ASSERT_EQ(RunCardFeedTool({"--feed", m_feed, "--card", "c1", "--name", "李四", "--sex", "女", "--nation", "56",
                  "--birth", "19900705", "--address", "云南省景洪市示例路2号", "--id", "53280119900705002X",
                  "--authority", "景洪市公安局", "--valid-from", "20100101", "--valid-to", "20200101"}),
        0);
    auto reader = MakeReader();
    bool result = false;
    ASSERT_TRUE(RunCycle(*reader, &result));
    EXPECT_TRUE(result);
    EXPECT_TRUE(reader->CardReadInLastCycle());
    const IdCardRecord &r = reader->Record();
    EXPECT_EQ(r.name, QStringLiteral("李四"));
    EXPECT_EQ(r.sex, QStringLiteral("女"));
    EXPECT_EQ(r.nation, QStringLiteral("基诺"));
    EXPECT_EQ(r.birthYear + r.birthMonth + r.birthDay, QStringLiteral("19900705"));
    EXPECT_EQ(r.address, QStringLiteral("云南省景洪市示例路2号"));
    EXPECT_EQ(r.idNumber, QStringLiteral("53280119900705002X"));
    EXPECT_EQ(r.issuingAuthority, QStringLiteral("景洪市公安局"));
    EXPECT_EQ(r.validity, QStringLiteral("20100101-20200101"));
    // ASSERT, since the size and depth checked next mean nothing for an invalid picture.
    ASSERT_TRUE(r.photo.IsValid());
    EXPECT_EQ(r.photo.Bpp(), 24);
    EXPECT_EQ(r.photo.Width(), 102);
    EXPECT_EQ(r.photo.Height(), 126);
    EXPECT_EQ(m_beeps.load(), 1);
    ExpectNoCardFilesLeft();
    // A card that was read is gone from the feed, so a further cycle would not meet it again.
    EXPECT_TRUE(VisibleEntries(m_feed).isEmpty());
}

TEST_F(IdCardReaderTest, PhotoIsBroughtTo24Bits)
{
    QImage grey(5, 4, QImage::Format_Grayscale8);
    grey.fill(77);
    const QString greyPath = testsupport::MakeTempFolder(QStringLiteral("photo")) + QStringLiteral("/grey.bmp");
    ASSERT_TRUE(imagekit::Picture(grey).Save(greyPath, core::ImageType::Bmp));
    QImage colour(6, 2, QImage::Format_RGB888);
    colour.fill(QColor(200, 100, 50));
    const QString colourPath = testsupport::MakeTempFolder(QStringLiteral("photo")) + QStringLiteral("/colour.bmp");
    ASSERT_TRUE(imagekit::Picture(colour).Save(colourPath, core::ImageType::Bmp));
    struct Row
    {
        const char *what;
        QByteArray bmp;
        QSize size;
        QColor pixel;
    };
    // The source depths are 32, 8 and 24 bits, and all must end as 24. The colour rows use unequal
    // channels, so swapped red and blue would show: 10, 20, 30 would come back as 30, 20, 10.
    const Row rows[] = {
        {"32 bits", SolidBmp32(7, 3, 10, 20, 30), QSize(7, 3), QColor(10, 20, 30)},
        {"8-bit grey", testsupport::ReadFile(greyPath), QSize(5, 4), QColor(77, 77, 77)},
        {"24 bits", testsupport::ReadFile(colourPath), QSize(6, 2), QColor(200, 100, 50)},
    };
    auto reader = MakeReader();
    ASSERT_TRUE(reader->BindLibrary());
    // One bound reader takes all rows in turn, and the card is laid at the same place again after
    // the read before it has taken it away.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        LayCardFolder(QStringLiteral("card"), TypicalCard().Bytes(), row.bmp);
        ASSERT_TRUE(reader->TryReadCard());
        const imagekit::Picture &photo = reader->Record().photo;
        ASSERT_TRUE(photo.IsValid());
        EXPECT_EQ(photo.Bpp(), 24);
        EXPECT_EQ(QSize(photo.Width(), photo.Height()), row.size);
        // The bottom right pixel is the last one of the picture, so a conversion that stops early
        // or gets the row length wrong is likely to show there.
        EXPECT_EQ(photo.View().pixelColor(photo.Width() - 1, photo.Height() - 1), row.pixel);
        ExpectNoCardFilesLeft();
    }
}

TEST_F(IdCardReaderTest, ACardWithoutAReadablePhotoGetsNoPhoto)
{
    auto reader = MakeReader();
    ASSERT_TRUE(reader->BindLibrary());
    // The short file keeps 300 bytes of a picture whose pixels alone need 40 x 40 x 4 = 6400. In
    // all rows the text is good, so the read must succeed and just the photo be missing.
    const std::pair<const char *, std::optional<QByteArray>> rows[] = {
        {"no photo file", std::nullopt},
        {"photo not a picture", QByteArray("this is not a BMP")},
        {"photo cut short", SolidBmp32(40, 40, 1, 2, 3).left(300)},
        {"empty photo file", QByteArray()},
    };
    for (const auto &[what, photo] : rows) {
        SCOPED_TRACE(what);
        // First a card with a photo, then one without: the record never mixes the two.
        LayCardFolder(QStringLiteral("a"), TypicalCard().Bytes(), SolidBmp32(3, 3, 1, 1, 1));
        ASSERT_TRUE(reader->TryReadCard());
        ASSERT_TRUE(reader->Record().photo.IsValid());
        LayCardFolder(QStringLiteral("b"), TypicalCard().Name(QStringLiteral("无照")).Bytes(), photo);
        ASSERT_TRUE(reader->TryReadCard());
        EXPECT_EQ(reader->Record().name, QStringLiteral("无照"));
        EXPECT_FALSE(reader->Record().photo.IsValid());
        ExpectNoCardFilesLeft();
    }
}

TEST_F(IdCardReaderTest, CyclesThatEndWithoutACard)
{
    LayCardFolder(QStringLiteral("card"), TypicalCard().Bytes(), SolidBmp32(3, 3, 1, 1, 1));
    struct Row
    {
        const char *what;
        QString feed;
        int32_t fixed1, fixed2;
    };
    // The "unplugged" folder is not created, which stands for a reader that is not connected. The
    // other rows point at a feed that does hold a card, but one fixed value is off by one.
    const Row rows[] = {
        {"no reader", m_feed + QStringLiteral("/unplugged"), RDCARD_DEFAULT_FIXED1, RDCARD_DEFAULT_FIXED2},
        {"first fixed value differs", m_feed, RDCARD_DEFAULT_FIXED1 + 1, RDCARD_DEFAULT_FIXED2},
        {"second fixed value differs", m_feed, RDCARD_DEFAULT_FIXED1, RDCARD_DEFAULT_FIXED2 - 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Lives for one row, so the next row starts from its own feed setting.
        FeedEnvironment feed(row.feed);
        auto reader = MakeReader({row.fixed1, row.fixed2, QString()});
        bool result = false;
        ASSERT_TRUE(RunCycle(*reader, &result));
        // True although no card was read: ReadCycle gives false when the library cannot be bound.
        // Whether a card came is told by CardReadInLastCycle.
        EXPECT_TRUE(result);
        EXPECT_EQ(reader->LastBindError(), CIdCardReader::BindError::None);
        EXPECT_FALSE(reader->CardReadInLastCycle());
        EXPECT_TRUE(reader->Record().name.isEmpty());
        // Both files laid above, wz.txt and zp.bmp, are still there, so a refused cycle has not
        // consumed the card.
        EXPECT_EQ(VisibleEntries(m_feed + QStringLiteral("/card")).size(), 2);
    }
    EXPECT_EQ(m_beeps.load(), 0);
}

TEST_F(IdCardReaderTest, LibraryThatCannotBeBound)
{
    const QString noLibrary = testsupport::MakeTempFolder(QStringLiteral("lib")) + QStringLiteral("/libRdCard.so");
    const QString notALibrary = testsupport::MakeTempFolder(QStringLiteral("lib")) + QStringLiteral("/libRdCard.so");
    ASSERT_TRUE(testsupport::WriteFile(notALibrary, "not an ELF file"));
    // A file that exists but cannot be loaded is reported as LibraryMissing, like no file at all;
    // EntryMissing means the library loaded without its entry point.
    const std::tuple<const char *, QString, CIdCardReader::BindError> rows[] = {
        {"library missing", noLibrary, CIdCardReader::BindError::LibraryMissing},
        {"not a library", notALibrary, CIdCardReader::BindError::LibraryMissing},
        {"UCommand1 missing", BinPath(QStringLiteral("libRdCardNoEntry.so")), CIdCardReader::BindError::EntryMissing},
    };
    for (const auto &[what, path, error] : rows) {
        SCOPED_TRACE(what);
        auto reader = MakeReader({RDCARD_DEFAULT_FIXED1, RDCARD_DEFAULT_FIXED2, path});
        // Called straight on the test's thread, without RunCycle's time bound, because a failed
        // bind ends the cycle before any polling.
        EXPECT_FALSE(reader->ReadCycle());
        EXPECT_EQ(reader->LastBindError(), error);
        EXPECT_FALSE(reader->TryReadCard());
    }
    // The library the program ships binds.
    auto reader = MakeReader();
    EXPECT_TRUE(reader->BindLibrary());
    EXPECT_EQ(reader->LastBindError(), CIdCardReader::BindError::None);
}

TEST_F(IdCardReaderTest, CardLaidDownWhilePolling)
{
    auto reader = MakeReader();
    // The future is declared after the reader and so destroyed before it; its destructor waits for
    // the cycle, which keeps the captured reference valid.
    auto done = std::async(std::launch::async, [&reader] { return reader->ReadCycle(); });
    // Several polls find nothing first.
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(1000)), std::future_status::timeout);
    EXPECT_EQ(m_beeps.load(), 0);
    ASSERT_EQ(RunCardFeedTool({"--feed", m_feed, "--demo"}), 0);
    if (done.wait_for(std::chrono::seconds(15)) != std::future_status::ready)
        reader->RequestStop();
    // get() also orders the threads: what the cycle wrote to the record may be read from here on.
    EXPECT_TRUE(done.get());
    EXPECT_TRUE(reader->CardReadInLastCycle());
    EXPECT_EQ(reader->Record().name, QStringLiteral("演示样卡"));
    EXPECT_EQ(m_beeps.load(), 1);
    ExpectNoCardFilesLeft();
    EXPECT_TRUE(VisibleEntries(m_feed).isEmpty());
}

TEST_F(IdCardReaderTest, StopRequestEndsPolling)
{
    auto reader = MakeReader();
    auto done = std::async(std::launch::async, [&reader] { return reader->ReadCycle(); });
    ASSERT_EQ(done.wait_for(std::chrono::milliseconds(700)), std::future_status::timeout);
    reader->RequestStop();
    // How soon the cycle ends is measured by bench/card_stop; here it must end (the
    // bound only keeps a broken stop from hanging the test run).
    ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // A cycle ended by a stop request still counts as a success, with no card read.
    EXPECT_TRUE(done.get());
    EXPECT_FALSE(reader->CardReadInLastCycle());

    // The request stands until cleared: a new cycle ends at once, even with a card.
    ASSERT_EQ(RunCardFeedTool({"--feed", m_feed, "--demo"}), 0);
    bool result = false;
    ASSERT_TRUE(RunCycle(*reader, &result));
    EXPECT_FALSE(reader->CardReadInLastCycle());
    // The demo card was left on the feed by the cycle that ended at once, so the next one can read
    // it without a new card being laid.
    reader->ClearStopRequest();
    ASSERT_TRUE(RunCycle(*reader, &result));
    EXPECT_TRUE(reader->CardReadInLastCycle());
}

namespace {

// The scripted library, kept loaded by the test so its state outlives the reader's
// own load and unload.
class ScriptedLibrary
{
public:
    ScriptedLibrary()
    {
        // The outcome of loading and binding is not checked here; whatever fails leaves its
        // pointer null, and IsReady() tells.
        m_library.LoadPath(Path());
        m_library.Bind(Reset, "ScriptedRdCard_Reset");
        m_library.Bind(SetResults, "ScriptedRdCard_SetResults");
        m_library.Bind(SetFile, "ScriptedRdCard_SetFile");
        m_library.Bind(SetTextFifo, "ScriptedRdCard_SetTextFifo");
        m_library.Bind(Calls, "ScriptedRdCard_Calls");
    }
    // Tests hand the same path to the reader, so the results and files scripted here are those the
    // reader meets.
    static QString Path() { return BinPath(QStringLiteral("libRdCardScripted.so")); }
    // Must be asserted before any of the pointers is called, since they start out null.
    bool IsReady() const { return Reset && SetResults && SetFile && SetTextFifo && Calls; }
    // Index 0 is the card's text and 1 its photo. Length -1 with a null pointer means the file is
    // not written, as distinct from length 0 for an empty one.
    void File(int index, const std::optional<QByteArray> &data)
    {
        if (data)
            SetFile(index, reinterpret_cast<const uint8_t *>(data->constData()), static_cast<int32_t>(data->size()));
        else
            SetFile(index, nullptr, -1);
    }

    void (*Reset)() = nullptr;
    void (*SetResults)(int32_t, int32_t, int32_t) = nullptr;
    void (*SetFile)(int, const uint8_t *, int32_t) = nullptr;
    void (*SetTextFifo)(int) = nullptr;
    int32_t (*Calls)(int) = nullptr;

private:
    // The function pointers above are valid only while this keeps the library loaded.
    platform::RuntimeLibrary m_library;
};

} // namespace

TEST_F(IdCardReaderTest, MisbehavingLibraryNeverLeavesCardFilesOrMixesCards)
{
    ScriptedLibrary script;
    ASSERT_TRUE(script.IsReady());
    const QByteArray text = TypicalCard().Name(QStringLiteral("新卡")).Bytes();
    const QByteArray photo = SolidBmp32(2, 2, 9, 9, 9);
    const QByteArray stale = TypicalCard().Name(QStringLiteral("旧卡")).Bytes();
    struct Row
    {
        const char *what;
        int32_t find, read;
        std::optional<QByteArray> files[4];
        bool fifo = false;
        bool staleText = false;
        bool read_ok;
        // Follows the library's read result, not the final outcome: a read that reports success
        // without a usable text file still beeps once, though TryReadCard returns false.
        int beeps;
        // Zero when finding a card fails, as the read command must then not be sent.
        int readCalls;
    };
    const Row rows[] = {
        {"card read", RDCARD_OK, RDCARD_OK, {text, photo, "w", "x"}, false, false, true, 1, 1},
        {"no card", 1, RDCARD_OK, {text, photo, "w", "x"}, false, false, false, 0, 0},
        {"read fails after writing some files", RDCARD_OK, 1, {text, photo, std::nullopt, std::nullopt}, false, false,
            false, 0, 1},
        {"read succeeds but writes no text file", RDCARD_OK, RDCARD_OK, {std::nullopt, photo, "w", "x"}, false, false,
            false, 1, 1},
        {"a stale text file from before", RDCARD_OK, RDCARD_OK, {std::nullopt, std::nullopt, "w", "x"}, false, true,
            false, 1, 1},
        {"text file is a pipe", RDCARD_OK, RDCARD_OK, {std::nullopt, photo, "w", "x"}, true, false, false, 1, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Clears what the previous row scripted and counted; readCalls is compared as an absolute
        // number.
        script.Reset();
        script.SetResults(RDCARD_OK, row.find, row.read);
        for (int i = 0; i < 4; ++i)
            script.File(i, row.files[i]);
        script.SetTextFifo(row.fifo);
        if (row.staleText) {
            // Planted at the very path the reader will look at, before the library runs. If it
            // were not removed first, the previous holder's name 旧卡 would pass for the new card's.
            ASSERT_TRUE(testsupport::WriteFile(CIdCardReader::FilePrefix() + "wz.txt", stale));
        }
        m_beeps = 0;
        // A new reader for each row starts with an empty record, so a failed read must show an
        // empty name and not that of the row before.
        auto reader = MakeReader({RDCARD_DEFAULT_FIXED1, RDCARD_DEFAULT_FIXED2, ScriptedLibrary::Path()});
        ASSERT_TRUE(reader->BindLibrary());
        EXPECT_EQ(reader->TryReadCard(), row.read_ok);
        EXPECT_EQ(reader->Record().name, row.read_ok ? QStringLiteral("新卡") : QString());
        EXPECT_EQ(m_beeps.load(), row.beeps);
        EXPECT_EQ(script.Calls(RDCARD_CMD_READ), row.readCalls);
        ExpectNoCardFilesLeft();
    }
}

TEST_F(IdCardReaderTest, ACardTheLibrarySetAsideIsToldAndPollingGoesOn)
{
    ScriptedLibrary script;
    ASSERT_TRUE(script.IsReady());
    script.Reset();
    script.SetResults(RDCARD_OK, RDCARD_OK, RDCARD_ERR_UNREADABLE_CARD);
    auto reader = MakeReader({RDCARD_DEFAULT_FIXED1, RDCARD_DEFAULT_FIXED2, ScriptedLibrary::Path()});
    int setAside = 0;
    reader->SetCardSetAsideHandler([&] { ++setAside; });
    ASSERT_TRUE(reader->BindLibrary());
    EXPECT_FALSE(reader->TryReadCard());
    EXPECT_EQ(setAside, 1);
    // Another failure of the same read command: TryReadCard returns false again, but the handler
    // must stay silent and the count remain 1.
    script.SetResults(RDCARD_OK, RDCARD_OK, RDCARD_ERR_WRITE);
    EXPECT_FALSE(reader->TryReadCard());
    EXPECT_EQ(setAside, 1) << "only a card set aside is told";
    ExpectNoCardFilesLeft();
}

// An honest but large photo is kept no larger than its place on the card, in proportion;
// a small one stays as it is.
TEST_F(IdCardReaderTest, APhotoLargerThanItsPlaceIsScaledDownToFitIt)
{
    ScriptedLibrary script;
    ASSERT_TRUE(script.IsReady());
    // The place is 104 x 136, and the tighter side sets the scale. 2000 x 500 shrinks by 104/2000
    // to 104 x 26; 300 x 1360 by 136/1360 to 30 x 136; 102 x 126 already fits and is not enlarged.
    const struct
    {
        int width, height;
        QSize kept;
    } rows[] = {
        {1500, 1500, {104, 104}},
        {2000, 500, {104, 26}},
        {300, 1360, {30, 136}},
        {102, 126, {102, 126}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        script.Reset();
        script.SetResults(RDCARD_OK, RDCARD_OK, RDCARD_OK);
        script.File(0, TypicalCard().Bytes());
        script.File(1, SolidBmp32(row.width, row.height, 200, 30, 30));
        auto reader = MakeReader({RDCARD_DEFAULT_FIXED1, RDCARD_DEFAULT_FIXED2, ScriptedLibrary::Path()});
        ASSERT_TRUE(reader->BindLibrary());
        ASSERT_TRUE(reader->TryReadCard());
        EXPECT_EQ(QSize(reader->Record().photo.Width(), reader->Record().photo.Height()), row.kept);
        EXPECT_EQ(reader->Record().photo.Bpp(), 24);
    }
}

// A photo file of a kilobyte that claims 20000 x 20000 pixels is refused by the decode
// limits every picture has, before any room is made for it; the card's texts are read.
TEST_F(IdCardReaderTest, APhotoThatLiesAboutItsSizeIsRefusedAndTheTextsAreKept)
{
    ScriptedLibrary script;
    ASSERT_TRUE(script.IsReady());
    // Starting from a well-formed picture leaves the other header fields plausible, so it is the
    // claimed size that gets the photo refused. At 24 bits, 20000 x 20000 pixels would take about
    // 1.2 GB.
    QByteArray bmp = SolidBmp32(2, 2, 1, 2, 3);
    // Width and height in the info header, 8 bits with RLE8 compression and a few runs.
    qToLittleEndian<qint32>(20000, bmp.data() + 18);
    qToLittleEndian<qint32>(20000, bmp.data() + 22);
    qToLittleEndian<quint16>(8, bmp.data() + 28);
    qToLittleEndian<quint32>(1, bmp.data() + 30);
    bmp.append(QByteArray(1024, '\0'));
    script.Reset();
    script.SetResults(RDCARD_OK, RDCARD_OK, RDCARD_OK);
    script.File(0, TypicalCard().Name(QStringLiteral("张三")).Bytes());
    script.File(1, bmp);
    auto reader = MakeReader({RDCARD_DEFAULT_FIXED1, RDCARD_DEFAULT_FIXED2, ScriptedLibrary::Path()});
    ASSERT_TRUE(reader->BindLibrary());
    // A refused photo does not fail the read: the name is kept and the record simply has no valid
    // picture.
    ASSERT_TRUE(reader->TryReadCard());
    EXPECT_EQ(reader->Record().name, QStringLiteral("张三"));
    EXPECT_FALSE(reader->Record().photo.IsValid());
    ExpectNoCardFilesLeft();
}
