#pragma once

#include "pdf/PdfModule.h"
#include "platform/MessageTarget.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

// Writes one PDF document off the UI thread for the composer: Start runs WritePdf on a
// worker thread of its own, which posts msg::kPdfWriteProgress as pages and pictures
// are done (wparam steps done, lparam steps in all) and msg::kPdfWriteFinished with the
// PdfWriteReport (data) when it ends. Cancel asks the writer to stop at its next step;
// a cancelled or failed document leaves no file.
//
// Owned and called on the UI thread; the destructor cancels a write under way and
// joins the worker.
class PdfComposition
{
public:
    explicit PdfComposition(platform::MessageHandle target);
    ~PdfComposition();
    PdfComposition(const PdfComposition &) = delete;
    PdfComposition &operator=(const PdfComposition &) = delete;

    // False while a write is under way.
    bool Start(const QStringList &pages, const QString &output, PdfPageSize pageSize = PdfPageSize::Original);
    void Cancel();
    bool IsRunning() const { return m_running && !m_done->load(); }

    static PdfWriteReport ReportOf(const platform::Message &finished);

private:
    void Join();

    platform::MessageHandle m_target;
    std::thread m_worker;
    bool m_running = false;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> m_done = std::make_shared<std::atomic<bool>>(true);
};
