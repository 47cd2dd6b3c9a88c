#pragma once

#include "BarcodeResult.h"
#include "platform/MessageTarget.h"
#include "platform/SupersedingWorkers.h"

#include <QString>

#include <cstdint>

class BarcodeLibrary;

// Runs the decoding requests of one barcode view: each StartDecode starts a worker
// thread running DecodeFile, and a newer request (or ClearResults) supersedes the one
// before: the earlier worker stops at its next pass boundary and never reports.
// Workers run at a lower priority than the UI thread, and a worker first waits a
// moment (120 ms) so that a request superseded within it never loads its picture.
//
// When a request finishes, its worker posts msg::kBarcodeFinished to the target with
// wparam = the request number, text = the picture path and data = its
// BarcodeResultSet. The receiver shows the set only when IsCurrent(wparam).
//
// Owned and called on the UI thread. The destructor supersedes every request and
// joins every worker (at most one pass of waiting); the library must outlive it.
class BarcodeDecoder
{
public:
    explicit BarcodeDecoder(const BarcodeLibrary &library, platform::MessageHandle target = {});

    void SetTarget(const platform::MessageHandle &target) { m_target = target; }

    // Remembers the path as the latest request and starts its worker; returns the
    // request number.
    uint64_t StartDecode(const QString &path);
    // Supersedes the running request, so the codes of an earlier picture never appear
    // once something else has been selected.
    void ClearResults();

    bool IsCurrent(uint64_t request) const { return m_workers.IsCurrent(request); }
    const QString &LatestPath() const { return m_latestPath; }
    // Number of worker threads not yet joined (finished ones are joined lazily).
    int WorkerCount() const { return m_workers.Count(); }

    // The result set a completion message carries.
    static BarcodeResultSet ResultsOf(const platform::Message &completion);

private:
    const BarcodeLibrary &m_library;
    platform::MessageHandle m_target;
    QString m_latestPath;
    // Declared last: destroyed first, joining the workers while the rest still stands.
    platform::SupersedingWorkers m_workers;
};
