#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

class QObject;

namespace platform {

// One message as it travels between windows and threads. Data is carried by value
// (text, or any QVariant), never as a pointer into someone else's buffer.
struct Message
{
    int id = 0;
    intptr_t wparam = 0;
    intptr_t lparam = 0;
    QString text;       // the path or other text a message carries
    QVariant data;      // anything else, by value
};

class MessageTarget;

namespace detail {
struct TargetSlot;
}

// A thread-safe way to reach a MessageTarget from anywhere, like a window handle: it
// can be copied to any thread, and posting through it after the target is gone does
// nothing.
class MessageHandle
{
public:
    MessageHandle() = default;
    bool IsAlive() const;
    // Queues the message for the target's thread; false when the target is gone.
    bool Post(const Message &message) const;
    bool Post(int id, intptr_t wparam = 0, intptr_t lparam = 0, const QString &text = {}) const;

private:
    friend class MessageTarget;
    explicit MessageHandle(std::shared_ptr<detail::TargetSlot> slot) : m_slot(std::move(slot)) {}
    std::shared_ptr<detail::TargetSlot> m_slot;
};

// Base of every object that receives program messages. "Sending" is a direct call of
// OnMessage on the caller's thread (UI thread only); "posting" queues it for the
// thread that created the target, from any thread. Pending posted messages are
// dropped when the target is destroyed.
class MessageTarget
{
public:
    MessageTarget();
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget &) = delete;
    MessageTarget &operator=(const MessageTarget &) = delete;

    virtual intptr_t OnMessage(const Message &message) = 0;

    MessageHandle Handle() const { return MessageHandle(m_slot); }

private:
    std::shared_ptr<detail::TargetSlot> m_slot;
};

// Direct call (the target must live on the calling thread). Returns 0 for no target.
intptr_t SendMessage(MessageTarget *target, const Message &message);
intptr_t SendMessage(MessageTarget *target, int id, intptr_t wparam = 0, intptr_t lparam = 0,
                     const QString &text = {});
// Queued delivery; false when there is no target.
bool PostMessage(MessageTarget *target, const Message &message);
bool PostMessage(MessageTarget *target, int id, intptr_t wparam = 0, intptr_t lparam = 0,
                 const QString &text = {});

} // namespace platform
