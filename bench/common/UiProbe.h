#pragma once

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// Asks the interface thread a trivial question every few milliseconds from a thread of
// its own and keeps how long each answer took: how long the interface was held at every
// moment. Made and stopped on the interface thread.
class UiProbe
{
public:
    explicit UiProbe(QObject *receiver, std::chrono::microseconds interval = std::chrono::milliseconds(5))
        : m_receiver(receiver), m_interval(interval)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~UiProbe() { Stop(); }

    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Milliseconds of every wait, in the order asked.
    const std::vector<double> &Waits() const { return m_waits; }
    double Longest() const { return m_waits.empty() ? 0 : *std::max_element(m_waits.begin(), m_waits.end()); }
    double Percentile(double p) const
    {
        if (m_waits.empty())
            return 0;
        std::vector<double> sorted = m_waits;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
    }
    int Over(double ms) const
    {
        return int(std::count_if(m_waits.begin(), m_waits.end(), [ms](double w) { return w > ms; }));
    }

private:
    void Run()
    {
        using Clock = std::chrono::steady_clock;
        long asked = 0;
        while (!m_stop) {
            const auto start = Clock::now();
            const long question = ++asked;
            QMetaObject::invokeMethod(
                m_receiver, [this, question] { m_answered = question; }, Qt::QueuedConnection);
            while (m_answered.load() != question && !m_stop)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (m_stop)
                break;
            m_waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            std::this_thread::sleep_until(start + m_interval);
        }
    }

    QObject *m_receiver;
    std::chrono::microseconds m_interval;
    std::atomic<bool> m_stop {false};
    std::atomic<long> m_answered {0};
    std::vector<double> m_waits;
    std::thread m_thread;
};
