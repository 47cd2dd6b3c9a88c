#include "MessageTarget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <mutex>

namespace platform {

namespace {

const QEvent::Type kMessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent : public QEvent
{
public:
    explicit MessageEvent(const Message &message) : QEvent(kMessageEventType), m_message(message) {}
    const Message &message() const { return m_message; }

private:
    Message m_message;
};

} // namespace

namespace detail {

// Lives on the target's thread and turns queued events into OnMessage calls. Its
// destruction (with the target) makes Qt discard whatever is still queued for it.
class Relay : public QObject
{
public:
    explicit Relay(MessageTarget *target) : m_target(target) {}
    bool event(QEvent *e) override
    {
        if (e->type() == kMessageEventType) {
            m_target->OnMessage(static_cast<MessageEvent *>(e)->message());
            return true;
        }
        return QObject::event(e);
    }

private:
    MessageTarget *m_target;
};

struct TargetSlot
{
    std::mutex mutex;
    Relay *relay = nullptr; // null once the target is gone
};

} // namespace detail

using detail::Relay;

MessageTarget::MessageTarget() : m_slot(std::make_shared<detail::TargetSlot>())
{
    m_slot->relay = new Relay(this);
}

MessageTarget::~MessageTarget()
{
    Relay *relay;
    {
        std::lock_guard lock(m_slot->mutex);
        relay = m_slot->relay;
        m_slot->relay = nullptr;
    }
    // After this no post can reach the relay; deleting it drops what was queued.
    delete relay;
}

bool MessageHandle::IsAlive() const
{
    if (!m_slot)
        return false;
    std::lock_guard lock(m_slot->mutex);
    return m_slot->relay != nullptr;
}

bool MessageHandle::Post(const Message &message) const
{
    if (!m_slot)
        return false;
    std::lock_guard lock(m_slot->mutex);
    if (!m_slot->relay)
        return false;
    // postEvent is thread-safe; holding the lock keeps the relay alive for the call.
    QCoreApplication::postEvent(m_slot->relay, new MessageEvent(message));
    return true;
}

bool MessageHandle::Post(int id, intptr_t wparam, intptr_t lparam, const QString &text) const
{
    return Post(Message{id, wparam, lparam, text, {}});
}

intptr_t SendMessage(MessageTarget *target, const Message &message)
{
    return target ? target->OnMessage(message) : 0;
}

intptr_t SendMessage(MessageTarget *target, int id, intptr_t wparam, intptr_t lparam, const QString &text)
{
    return SendMessage(target, Message{id, wparam, lparam, text, {}});
}

bool PostMessage(MessageTarget *target, const Message &message)
{
    return target && target->Handle().Post(message);
}

bool PostMessage(MessageTarget *target, int id, intptr_t wparam, intptr_t lparam, const QString &text)
{
    return PostMessage(target, Message{id, wparam, lparam, text, {}});
}

} // namespace platform
