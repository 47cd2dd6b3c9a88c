/*
 * Plays the part of the engine by calling present and post on the TvWindow and checks what reaches
 * the UI side. Pixels go in through present and come out through TakeFrame, with FrameReady as the
 * announcement; posted messages reach a platform::MessageTarget. Where a second thread makes the
 * calls it is joined first, and the results then arrive once the test's own thread runs its event
 * loop.
 */
#include "camera/EngineWindow.h"
#include "common/TestSupport.h"
#include "platform/MessageTarget.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Keeps every message the engine window passes on.
struct Receiver : platform::MessageTarget
{
    intptr_t OnMessage(const platform::Message &message) override
    {
        messages.push_back(message);
        return 0;
    }
    std::vector<platform::Message> messages;
};

// Gives every byte the same value, padding included, so a three-byte pixel reads as the grey
// qRgb(v, v, v) whichever order its channels have.
std::vector<uint8_t> Frame(int height, int stride, uint8_t value)
{
    return std::vector<uint8_t>(size_t(stride) * height, value);
}

TEST(EngineWindow, FramesFromTheEngineThreadAreCopiedAndCoalesced)
{
    EngineWindow window{platform::MessageHandle()};
    QSignalSpy ready(&window, &EngineWindow::FrameReady);
    TvWindow *tv = window.Window();
    std::thread engine([tv] {
        for (int i = 1; i <= 50; ++i) {
            auto pixels = Frame(3, 16, uint8_t(i)); // padded rows
            tv->present(tv->host, pixels.data(), 4, 3, 16);
        } // the engine's buffer is gone after each call
    });
    // Joining first puts all fifty frames in before this thread runs its event loop, which is why
    // a single announcement is the expected result.
    engine.join();
    ASSERT_TRUE(testsupport::WaitFor([&] { return ready.count() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 1) << "frames not yet taken are announced once";
    const QImage frame = window.TakeFrame();
    ASSERT_EQ(frame.size(), QSize(4, 3));
    EXPECT_EQ(frame.pixel(3, 2), qRgb(50, 50, 50)) << "the newest frame wins";

    // After taking, the next frame is announced again; bad frames are ignored.
    tv->present(tv->host, nullptr, 4, 3, 12);
    // A row of 4 pixels takes 12 bytes, so a stride of 8 is too short and that frame is dropped;
    // the same buffer with stride 12 is accepted.
    auto narrow = Frame(3, 12, 7);
    tv->present(tv->host, narrow.data(), 4, 3, 8);
    tv->present(tv->host, narrow.data(), 4, 3, 12);
    ASSERT_TRUE(testsupport::WaitFor([&] { return ready.count() == 2; }));
    EXPECT_EQ(window.TakeFrame().pixel(0, 0), qRgb(7, 7, 7));
}

TEST(EngineWindow, AFrameTakenIsNeverWrittenAgainWhileHeldAndItsPixelsComeBackWhenDropped)
{
    EngineWindow window{platform::MessageHandle()};
    TvWindow *tv = window.Window();
    auto one = Frame(3, 12, 1), two = Frame(3, 12, 2), three = Frame(3, 12, 3), four = Frame(3, 12, 4);
    EXPECT_TRUE(window.TakeFrame().isNull());
    tv->present(tv->host, one.data(), 4, 3, 12);
    QImage shown = window.TakeFrame();
    EXPECT_EQ(window.TakeFrame().pixel(0, 0), qRgb(1, 1, 1)) << "taking again without a new frame gives the newest";
    tv->present(tv->host, two.data(), 4, 3, 12);
    EXPECT_EQ(shown.pixel(0, 0), qRgb(1, 1, 1));
    // The address is only compared later, not read through. constBits is used because bits would
    // detach a shared QImage and give another address.
    const uchar *first = shown.constBits();
    shown = window.TakeFrame(); // the first frame's pixels are let go
    EXPECT_EQ(shown.pixel(0, 0), qRgb(2, 2, 2));
    tv->present(tv->host, three.data(), 4, 3, 12);
    EXPECT_EQ(shown.pixel(0, 0), qRgb(2, 2, 2)) << "the frame the UI holds is untouched";
    const QImage next = window.TakeFrame();
    EXPECT_EQ(next.pixel(3, 2), qRgb(3, 3, 3));
    EXPECT_EQ(next.constBits(), first) << "pixels the UI let go of are written again";
    // shown and next hold two frames at this point, so the fourth has to go into storage that
    // neither refers to.
    tv->present(tv->host, four.data(), 4, 3, 12);
    EXPECT_EQ(shown.pixel(0, 0), qRgb(2, 2, 2));
    EXPECT_EQ(next.pixel(0, 0), qRgb(3, 3, 3));
    EXPECT_EQ(window.TakeFrame().pixel(0, 0), qRgb(4, 4, 4));
}

TEST(EngineWindow, PostsArriveOnTheUiThreadWithTheirOwnCopyOfTheText)
{
    Receiver receiver;
    EngineWindow window(receiver.Handle());
    TvWindow *tv = window.Window();
    std::thread engine([tv] {
        std::string path = "/pictures/图片.jpg";
        tv->post(tv->host, TV_MSG_OCR_FINISHED, 5, path.c_str());
        path.assign(path.size(), 'x'); // the engine reuses its buffer at once
        tv->post(tv->host, TV_MSG_AUTO_CAPTURE, 0, nullptr);
    });
    engine.join();
    const auto &posted = receiver.messages;
    ASSERT_TRUE(testsupport::WaitFor([&] { return posted.size() == 2; }));
    EXPECT_EQ(posted[0].id, TV_MSG_OCR_FINISHED);
    EXPECT_EQ(posted[0].wparam, 5);
    EXPECT_EQ(posted[0].text, QStringLiteral("/pictures/图片.jpg"));
    EXPECT_EQ(posted[1].id, TV_MSG_AUTO_CAPTURE);
    // A null pointer must become a null QString, which isNull tells apart from an empty one.
    EXPECT_TRUE(posted[1].text.isNull());
}

TEST(EngineWindow, NothingIsDeliveredAfterTheWindowIsGone)
{
    bool delivered = false;
    {
        auto gone = std::make_unique<Receiver>();
        EngineWindow window(gone->Handle());
        gone.reset(); // the window the engine reports to closes first
        QObject::connect(&window, &EngineWindow::FrameReady, [&] { delivered = true; });
        TvWindow *tv = window.Window();
        auto pixels = Frame(2, 6, 1);
        tv->post(tv->host, TV_MSG_AUTO_CAPTURE, 0, nullptr);
        tv->present(tv->host, pixels.data(), 2, 2, 6);
    }
    // The window was destroyed before this thread ran its events, so an announcement still queued
    // must be dropped with it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

} // namespace
