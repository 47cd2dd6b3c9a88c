#include "BarcodeDecoder.h"

#include "DecodeFile.h"
#include "platform/Messages.h"
#include "platform/ThreadPriority.h"

#include <chrono>
#include <thread>

namespace {

// A request waits this long before it loads its picture, so that while the user steps
// quickly through a list the requests are superseded before they cost anything.
constexpr auto kSettleTime = std::chrono::milliseconds(120);
constexpr auto kSettleStep = std::chrono::milliseconds(10);

} // namespace

BarcodeDecoder::BarcodeDecoder(const BarcodeLibrary &library, platform::MessageHandle target)
    : m_library(library), m_target(std::move(target))
{
}

uint64_t BarcodeDecoder::StartDecode(const QString &path)
{
    m_latestPath = path;
    const BarcodeLibrary *library = &m_library;
    return m_workers.Start([path, library, target = m_target](uint64_t request, const std::function<bool()> &stillWanted) {
        // Background work: it yields to the window's thread, which loads the selected
        // picture itself.
        platform::LowerThisThreadsPriority();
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
    });
}

void BarcodeDecoder::ClearResults()
{
    m_workers.Supersede();
    m_latestPath.clear();
}

BarcodeResultSet BarcodeDecoder::ResultsOf(const platform::Message &completion)
{
    return completion.data.value<BarcodeResultSet>();
}

