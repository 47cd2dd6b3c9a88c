/*
 * Runs one document write at a time on its own thread and reports by messages. The thread shares
 * only the cancel and done flags with the object and otherwise works on copies. A finished thread
 * stays joinable until the next Start or the destructor joins it.
 */
#include "composer/PdfComposition.h"

#include "platform/Messages.h"

#include <QVariant>

Q_DECLARE_METATYPE(PdfWriteReport)

PdfComposition::PdfComposition(platform::MessageHandle target) : m_target(std::move(target)) {}

PdfComposition::~PdfComposition()
{
    Cancel();
    Join();
}

void PdfComposition::Join()
{
    if (m_worker.joinable())
        m_worker.join();
    m_running = false;
}

bool PdfComposition::Start(const QStringList &pages, const QString &output, PdfPageSize pageSize)
{
    if (IsRunning())
        return false;
    // Assigning to a std::thread that is still joinable would terminate the program. The earlier
    // worker has already set done here, so only its last message can be left to wait for.
    Join();
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_done = std::make_shared<std::atomic<bool>>(false);
    m_running = true;
    m_worker = std::thread([pages, output, pageSize, target = m_target, cancel = m_cancel, done = m_done] {
        // Progress is posted when the share done moves by a whole percent, not for
        // every step: hundreds of pages need no more messages than that.
        int lastPercent = -1;
        const PdfWriteReport report = pdfmodule::WritePdf(
            PdfDocInfo::Program(), pages, output, EmptyDocument::Write, [&](int doneSteps, int total) {
                const int percent = total > 0 ? int(qint64(doneSteps) * 100 / total) : 0;
                if (percent != lastPercent) {
                    lastPercent = percent;
                    target.Post(msg::kPdfWriteProgress, doneSteps, total);
                }
                return !cancel->load();
            },
            pageSize);
        platform::Message finished;
        finished.id = msg::kPdfWriteFinished;
        finished.text = output;
        finished.data = QVariant::fromValue(report);
        // Set before the post, so that a receiver of the message finds IsRunning false and can
        // call Start at once.
        done->store(true);
        target.Post(finished);
    });
    return true;
}

void PdfComposition::Cancel()
{
    m_cancel->store(true);
}

PdfWriteReport PdfComposition::ReportOf(const platform::Message &finished)
{
    return finished.data.value<PdfWriteReport>();
}
