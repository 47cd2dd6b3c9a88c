#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <mutex>

namespace service {

// Brings completions home: Wrap turns a completion into one that may be called from any
// thread and runs the original on the receiver's thread, later, in its event loop (so
// never inside the call that started the work). Once the inbox is gone, or its receiver,
// a completion does nothing. Owned by the receiver, made on its thread.
class CompletionInbox
{
public:
    explicit CompletionInbox(QObject *receiver) : m_slot(std::make_shared<Slot>()) { m_slot->receiver = receiver; }
    ~CompletionInbox()
    {
        std::lock_guard<std::mutex> lock(m_slot->mutex);
        m_slot->receiver = nullptr;
    }
    CompletionInbox(const CompletionInbox &) = delete;
    CompletionInbox &operator=(const CompletionInbox &) = delete;

    template <class T> std::function<void(const T &)> Wrap(std::function<void(const T &)> done) const
    {
        return [slot = m_slot, done = std::move(done)](const T &value) {
            std::lock_guard<std::mutex> lock(slot->mutex);
            // The receiver is cleared under this lock before it dies, so it is alive here;
            // events still queued for it when it dies are dropped by Qt.
            if (slot->receiver)
                QMetaObject::invokeMethod(slot->receiver, [done, value] { done(value); }, Qt::QueuedConnection);
        };
    }

private:
    struct Slot
    {
        std::mutex mutex;
        QObject *receiver = nullptr;
    };
    std::shared_ptr<Slot> m_slot;
};

} // namespace service
