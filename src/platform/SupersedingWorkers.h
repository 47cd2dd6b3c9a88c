#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <thread>

namespace platform {

// Background jobs of which only the latest counts: each Start runs its job on a worker
// thread of its own under a new number, and supersedes the jobs started before it (and
// Supersede supersedes them all). A job asks stillWanted() as it goes and stops early
// when it has been superseded; its owner takes a posted result only when IsCurrent with
// the number the job carried. Finished workers are joined at the next Start.
//
// Owned and called on the UI thread; the destructor supersedes every job and joins
// every worker.
class SupersedingWorkers
{
public:
    using Job = std::function<void(uint64_t number, const std::function<bool()> &stillWanted)>;

    SupersedingWorkers() = default;
    ~SupersedingWorkers();
    SupersedingWorkers(const SupersedingWorkers &) = delete;
    SupersedingWorkers &operator=(const SupersedingWorkers &) = delete;

    // Starts the job under a new number and returns the number.
    uint64_t Start(Job job);
    void Supersede();
    bool IsCurrent(uint64_t number) const { return number != 0 && m_latest->load() == number; }
    // Workers not yet joined (finished ones are joined lazily).
    int Count() const { return int(m_workers.size()); }

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void JoinFinished();

    // The number of the latest job; workers compare theirs with it.
    std::shared_ptr<std::atomic<uint64_t>> m_latest = std::make_shared<std::atomic<uint64_t>>(0);
    uint64_t m_next = 0;
    std::list<Worker> m_workers;
};

} // namespace platform
