/*
 * Tests the asynchronous path from a decode request, through a worker thread and a fake kit, to a
 * completion message for a view. Several tests hold the fake inside a pass to fix the order of
 * events between threads, then release it and look at the messages received and at the first pixel
 * the fake saw in each pass. Each picture is filled with a single grey value, which reappears in
 * the decoded content and so tells which picture a pass or a result belongs to.
 */
#include "FakeKit.h"
#include "barcode/BarcodeDecoder.h"
#include "barcode/BarcodeLibrary.h"
#include "common/TestSupport.h"
#include "imagekit/Picture.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

class Recorder : public platform::MessageTarget
{
public:
    intptr_t OnMessage(const platform::Message &message) override
    {
        received.push_back(message);
        return 0;
    }
    std::vector<platform::Message> received;
};

class BarcodeDecoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fake.Load());
        ASSERT_TRUE(m_library.BindPath(FakeKit::Path()));
        m_fake.Reset();
        // The fake puts the grey value in place of $v, so a picture filled with 15 decodes to v15.
        m_fake.SetCodes({{"QRCode", "v$v"}});
        m_folder = testsupport::MakeTempFolder(QStringLiteral("decoder"));
    }
    void TearDown() override { m_fake.Hold(false); }

    // PNG is lossless, so the value written here is the one the fake later sees in the first
    // pixel.
    QString Uniform(const QString &name, uint8_t value)
    {
        imagekit::Picture picture(6, 6, 8);
        for (int y = 0; y < 6; ++y)
            std::fill_n(picture.ScanLine(y), 6, value);
        const QString path = m_folder + QLatin1Char('/') + name;
        EXPECT_TRUE(picture.Save(path, core::ImageType::Png));
        return path;
    }

    // Drains posted messages for a moment, so a completion that should not come has
    // had every chance to arrive.
    static void Settle()
    {
        testsupport::WaitFor([] { return false; }, 200);
    }

    FakeKit m_fake;
    BarcodeLibrary m_library;
    QString m_folder;
};

TEST_F(BarcodeDecoderTest, CompletionCarriesTheRequestAndItsResults)
{
    // Declared before the decoder in each test, so the decoder is destroyed and its worker joined
    // while the message target still exists.
    Recorder view;
    BarcodeDecoder decoder(m_library, view.Handle());
    const QString path = Uniform(QStringLiteral("a.png"), 15);
    const uint64_t request = decoder.StartDecode(path);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !view.received.empty(); }));
    const platform::Message &done = view.received[0];
    EXPECT_EQ(done.id, msg::kBarcodeFinished);
    EXPECT_EQ(uint64_t(done.wparam), request);
    EXPECT_EQ(done.text, path);
    EXPECT_TRUE(decoder.IsCurrent(uint64_t(done.wparam)));
    const BarcodeResultSet results = BarcodeDecoder::ResultsOf(done);
    ASSERT_FALSE(results.isEmpty());
    EXPECT_EQ(results[0].content, QStringLiteral("v15"));
}

TEST_F(BarcodeDecoderTest, ANewerRequestSupersedesAtThePassBoundary)
{
    Recorder view;
    BarcodeDecoder decoder(m_library, view.Handle());
    // The hold is set before the request, or the worker could run through its passes before the
    // second request is made.
    m_fake.Hold(true);
    decoder.StartDecode(Uniform(QStringLiteral("a.png"), 15));
    ASSERT_TRUE(testsupport::WaitFor([&] { return m_fake.Waiting() == 1; })) << "A is inside its first pass";
    const uint64_t second = decoder.StartDecode(Uniform(QStringLiteral("b.png"), 200));
    EXPECT_EQ(decoder.LatestPath(), m_folder + QStringLiteral("/b.png"));
    m_fake.Hold(false);

    ASSERT_TRUE(testsupport::WaitFor([&] { return !view.received.empty(); }));
    // The first message alone would not show that the older request stays silent, so it gets 200
    // ms more to report.
    Settle();
    ASSERT_EQ(view.received.size(), 1u) << "only the latest request reports";
    EXPECT_EQ(uint64_t(view.received[0].wparam), second);
    const BarcodeResultSet results = BarcodeDecoder::ResultsOf(view.received[0]);
    for (const BarcodeResult &result : results)
        EXPECT_NE(result.content, QStringLiteral("v15")) << "no code of the first picture";

    // A stopped after the pass it was in; B ran all eight.
    const std::vector<int> firstPixels = m_fake.FirstPixels();
    // One pass over a.png plus eight over b.png makes nine; if the first request ran to its end
    // there would be sixteen.
    EXPECT_EQ(firstPixels.size(), 9u);
    EXPECT_EQ(std::count(firstPixels.begin(), firstPixels.end(), 15), 1);
}

TEST_F(BarcodeDecoderTest, ClearResultsSupersedesTheRunningRequest)
{
    Recorder view;
    BarcodeDecoder decoder(m_library, view.Handle());
    m_fake.Hold(true);
    const uint64_t request = decoder.StartDecode(Uniform(QStringLiteral("a.png"), 15));
    ASSERT_TRUE(testsupport::WaitFor([&] { return m_fake.Waiting() == 1; }));
    decoder.ClearResults();
    EXPECT_FALSE(decoder.IsCurrent(request));
    m_fake.Hold(false);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !m_fake.FirstPixels().empty(); }));
    Settle();
    EXPECT_TRUE(view.received.empty()) << "codes of the earlier picture must not appear beside another file";
    EXPECT_EQ(m_fake.FirstPixels().size(), 1u);
}

TEST_F(BarcodeDecoderTest, DestroyingTheDecoderStopsAndJoinsItsWorker)
{
    Recorder view;
    std::atomic<bool> destroying{false};
    // The first pass is let go only once the decoder is being destroyed, so the stop
    // request comes first however the threads are scheduled; the destructor waits for
    // the worker meanwhile.
    std::thread release([&] {
        while (!destroying.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The flag is set just before the decoder goes out of scope, so this pause gives its
        // destructor time to ask for the stop before the pass is released.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_fake.Hold(false);
    });
    {
        BarcodeDecoder decoder(m_library, view.Handle());
        m_fake.Hold(true);
        decoder.StartDecode(Uniform(QStringLiteral("a.png"), 15));
        const bool held = testsupport::WaitFor([&] { return m_fake.Waiting() == 1; });
        destroying = true;
        // FAIL returns from the test, and destroying a std::thread that is still joinable ends the
        // program, so the thread is joined first. It can finish, as destroying is already true.
        if (!held) {
            release.join();
            FAIL() << "the first pass never started";
        }
    }
    release.join();
    Settle();
    EXPECT_TRUE(view.received.empty());
    EXPECT_EQ(m_fake.FirstPixels().size(), 1u);
}

TEST_F(BarcodeDecoderTest, ManyRequestsInARowReportOnlyTheLast)
{
    Recorder view;
    BarcodeDecoder decoder(m_library, view.Handle());
    uint64_t last = 0;
    // Grey values run from 10 to 29, so the last picture, p19.png, decodes to v29.
    for (int i = 0; i < 20; ++i)
        last = decoder.StartDecode(Uniform(QStringLiteral("p%1.png").arg(i), uint8_t(10 + i)));
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return std::any_of(view.received.begin(), view.received.end(),
                           [&](const platform::Message &m) { return uint64_t(m.wparam) == last; });
    }));
    // A request can finish before the next replaces it, so earlier messages are allowed here as
    // long as their ids are no longer current.
    for (const platform::Message &message : view.received) {
        if (uint64_t(message.wparam) != last) {
            EXPECT_FALSE(decoder.IsCurrent(uint64_t(message.wparam)));
        }
    }
    const auto latest = std::find_if(view.received.begin(), view.received.end(),
                                     [&](const platform::Message &m) { return uint64_t(m.wparam) == last; });
    EXPECT_EQ(BarcodeDecoder::ResultsOf(*latest).value(0).content, QStringLiteral("v29"));
}

TEST_F(BarcodeDecoderTest, MissingLibraryReportsAnEmptySet)
{
    BarcodeLibrary missing;
    // Nothing creates this file, so there is no library to bind. A completion is still expected,
    // with an empty set, so the view is not left waiting.
    missing.BindPath(m_folder + QStringLiteral("/libNothing.so"));
    Recorder view;
    BarcodeDecoder decoder(missing, view.Handle());
    decoder.StartDecode(Uniform(QStringLiteral("a.png"), 15));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !view.received.empty(); }));
    EXPECT_TRUE(BarcodeDecoder::ResultsOf(view.received[0]).isEmpty());
}

} // namespace
