#include "BarcodeDecoder.h"

#include "DecodeFile.h"
#include "platform/Messages.h"

#include <chrono>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Decoding is background work: it yields to the window's thread, which loads the
// selected picture itself.
constexpr int kWorkerNice = 10;
// A request waits this long before it loads its picture, so that while the user steps
// quickly through a list the requests are superseded before they cost anything.
constexpr auto kSettleTime = std::chrono::milliseconds(120);
constexpr auto kSettleStep = std::chrono::milliseconds(10);

} // namespace

BarcodeDecoder::BarcodeDecoder(const BarcodeLibrary &library, platform::MessageHandle target)
    : m_library(library), m_target(std::move(target))
{
}

BarcodeDecoder::~BarcodeDecoder()
{
    ClearResults();
    for (Worker &worker : m_workers)
        worker.thread.join();
}

uint64_t BarcodeDecoder::StartDecode(const QString &path)
{
    JoinFinished();
    const uint64_t request = ++m_nextRequest;
    m_latest->store(request);
    m_latestPath = path;

    auto done = std::make_shared<std::atomic<bool>>(false);
    const BarcodeLibrary *library = &m_library;
    std::thread thread([latest = m_latest, request, path, library, target = m_target, done] {
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNice);
        const auto stillWanted = [&latest, request] { return latest->load() == request; };
        for (auto waited = std::chrono::milliseconds(0); waited < kSettleTime && stillWanted(); waited += kSettleStep)
            std::this_thread::sleep_for(kSettleStep);
        BarcodeResultSet results = DecodeFile(path, *library, stillWanted);
        if (stillWanted()) {
            platform::Message completion;
            completion.id = msg::kBarcodeFinished;
            completion.wparam = static_cast<intptr_t>(request);
            completion.text = path;
            completion.data = QVariant::fromValue(results);
            target.Post(completion);
        }
        done->store(true);
    });
    m_workers.push_back({std::move(thread), std::move(done)});
    return request;
}

void BarcodeDecoder::ClearResults()
{
    // A request number no worker carries: every running worker is now superseded.
    m_latest->store(++m_nextRequest);
    m_latestPath.clear();
}

bool BarcodeDecoder::IsCurrent(uint64_t request) const
{
    return request != 0 && m_latest->load() == request;
}

BarcodeResultSet BarcodeDecoder::ResultsOf(const platform::Message &completion)
{
    return completion.data.value<BarcodeResultSet>();
}

void BarcodeDecoder::JoinFinished()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}
