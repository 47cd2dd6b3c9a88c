/*
 * Each worker compares its own number with the shared latest one, so raising that number
 * supersedes running jobs without touching their threads.
 */
#include "SupersedingWorkers.h"

namespace platform {

SupersedingWorkers::~SupersedingWorkers()
{
    // Superseding comes before the joins, so jobs that ask stillWanted can stop early instead of
    // running to their end.
    Supersede();
    for (Worker &worker : m_workers)
        worker.thread.join();
}

uint64_t SupersedingWorkers::Start(Job job)
{
    JoinFinished();
    const uint64_t number = ++m_next;
    m_latest->store(number);
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([latest = m_latest, number, job = std::move(job), done] {
        const std::function<bool()> stillWanted = [&latest, number] { return latest->load() == number; };
        job(number, stillWanted);
        done->store(true);
    });
    m_workers.push_back({std::move(thread), std::move(done)});
    return number;
}

void SupersedingWorkers::Supersede()
{
    // A number no worker carries: every running worker is now superseded.
    m_latest->store(++m_next);
}

void SupersedingWorkers::JoinFinished()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        // done is stored after the job returns, so this join waits only for the thread's exit.
        if (it->done->load()) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace platform
