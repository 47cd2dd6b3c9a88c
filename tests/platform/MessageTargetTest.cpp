/*
 * Checks the two ways to reach a MessageTarget: SendMessage calls OnMessage at once and returns
 * its answer, while PostMessage and MessageHandle::Post queue the message for the event loop of
 * the target's thread. A handle can be copied to other threads and may outlive its target, in
 * which case posting gives false and queued messages are dropped.
 */
#include "common/TestSupport.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Keeps the messages and the threads they arrived on at matching indexes. It has no lock, so it
// relies on delivery happening on the test's own thread. The answer is twice wparam, which lets a
// test trace a return value back: 21 gives 42.
class Recorder : public platform::MessageTarget
{
public:
    intptr_t OnMessage(const platform::Message &message) override
    {
        received.push_back(message);
        threads.push_back(QThread::currentThread());
        return message.wparam * 2;
    }
    std::vector<platform::Message> received;
    std::vector<QThread *> threads;
};

TEST(MessageTarget, SendIsADirectCallAndReturnsTheAnswer)
{
    Recorder target;
    EXPECT_EQ(platform::SendMessage(&target, msg::kButtonClicked, 21), 42);
    ASSERT_EQ(target.received.size(), 1u);
    EXPECT_EQ(target.received[0].id, msg::kButtonClicked);
    EXPECT_EQ(platform::SendMessage(nullptr, msg::kButtonClicked, 21), 0);
}

TEST(MessageTarget, PostArrivesLaterOnTheTargetsThreadWithItsText)
{
    Recorder target;
    EXPECT_TRUE(platform::PostMessage(&target, msg::kOcrFinished, 5, 0, QStringLiteral("/p/图.jpg")));
    EXPECT_TRUE(target.received.empty()) << "a posted message must not be delivered inside the post";
    ASSERT_TRUE(testsupport::WaitFor([&] { return !target.received.empty(); }));
    EXPECT_EQ(target.received[0].text, QStringLiteral("/p/图.jpg"));
    EXPECT_EQ(target.received[0].wparam, 5);
    EXPECT_EQ(target.threads[0], QThread::currentThread());
}

TEST(MessageTarget, PostsFromManyThreadsAllArriveInOrderPerThread)
{
    Recorder target;
    // Taken here and copied into the workers, so that they hold no pointer to the target itself.
    const platform::MessageHandle handle = target.Handle();
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([handle, t] {
            for (int i = 0; i < kEach; ++i)
                handle.Post(msg::kBarcodeFinished, t, i);
        });
    for (auto &thread : threads)
        thread.join();
    ASSERT_TRUE(testsupport::WaitFor([&] { return target.received.size() == kThreads * kEach; }));
    // Starts at -1 so that the first number of a thread, 0, already counts as rising.
    std::vector<intptr_t> last(kThreads, -1);
    for (const platform::Message &m : target.received) {
        // wparam is the thread number and lparam its running count. Messages of different threads
        // may mix, but within one thread the count must rise.
        EXPECT_GT(m.lparam, last[m.wparam]);
        last[m.wparam] = m.lparam;
        EXPECT_EQ(target.threads.front(), QThread::currentThread());
    }
}

TEST(MessageTarget, MessagesToAGoneTargetAreDropped)
{
    platform::MessageHandle handle;
    {
        Recorder target;
        handle = target.Handle();
        EXPECT_TRUE(handle.IsAlive());
        EXPECT_TRUE(handle.Post(msg::kCardReadCycleEnded)); // queued, then the target dies
    }
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_FALSE(handle.Post(msg::kCardReadCycleEnded));
    // The queued one must vanish with the target instead of reaching freed memory.
    QCoreApplication::processEvents();
    EXPECT_FALSE(platform::MessageHandle().Post(msg::kCardReadCycleEnded));
}

TEST(MessageTarget, PostingWhileTheTargetIsBeingDestroyedIsSafe)
{
    // A worker keeps posting while the UI thread destroys targets; nothing may crash.
    for (int round = 0; round < 50; ++round) {
        // On the heap so that the moment of destruction can be chosen: the delete comes before
        // stop is set, while the worker may still be posting.
        auto *target = new Recorder;
        std::atomic<bool> stop{false};
        std::thread worker([handle = target->Handle(), &stop] {
            while (!stop)
                handle.Post(msg::kBarcodeFinished);
        });
        QCoreApplication::processEvents();
        delete target;
        stop = true;
        worker.join();
        QCoreApplication::processEvents();
    }
}

} // namespace
