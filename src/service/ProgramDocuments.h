#pragma once

#include "ServiceBackends.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class BarcodeLibrary;

namespace service {

// Barcodes and PDF for the web service's pictures, over the program's barcode library
// and PDF writer. Both read files, so each picture is written for the moment of the
// work to a new file of an unguessable name in the work folder (only this user's), and
// removed when the work is done, whatever became of it.
//
// Text recognition, and a PDF with a text layer, are answered "unavailable" for now.
//
// One worker thread, owned and joined here, does the work in the order it was asked;
// completions are called on it. Work not yet begun when this object goes is answered
// "closing"; the work under way is finished first. The barcode library must outlive it.
class ProgramDocuments : public ServiceDocuments
{
public:
    ProgramDocuments(const BarcodeLibrary &barcodes, const QString &workFolder);
    ~ProgramDocuments() override;
    ProgramDocuments(const ProgramDocuments &) = delete;
    ProgramDocuments &operator=(const ProgramDocuments &) = delete;

    void RecogniseText(const ServicePicture &picture, std::function<void(const TextOutcome &)> done) override;
    void FindBarcodes(const ServicePicture &picture, std::function<void(const BarcodesOutcome &)> done) override;
    void ComposePdf(const QList<ServicePicture> &pictures, bool searchable,
                    std::function<void(const PdfOutcome &)> done) override;

private:
    struct Job
    {
        std::function<void()> run;
        std::function<void()> refuse; // answers "closing"
    };
    void Queue(Job job);
    void Run();
    // The work of one request, on the worker; its files are gone when it returns.
    BarcodesOutcome ReadBarcodes(const ServicePicture &picture) const;
    PdfOutcome WriteDocument(const QList<ServicePicture> &pictures) const;

    const BarcodeLibrary &m_barcodes;
    QString m_folder;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_closing = false;
    std::thread m_worker; // last: started once the rest is built
};

} // namespace service
