/*
 * Finds barcodes in pictures and binds pictures into a PDF, on one worker thread. FindBarcodes and
 * ComposePdf wrap a request as a Job of two closures, of which one is called: run on the worker,
 * or refuse once closing has begun. Queue, Run and the destructor share m_jobs and m_closing under
 * m_mutex, and m_wake rouses the worker. ReadBarcodes and WriteDocument put the pictures into
 * WorkFile objects, because the code they call takes paths, and hand back an outcome that no
 * longer depends on those files.
 */
#include "ProgramDocuments.h"

#include "barcode/BarcodeLibrary.h"
#include "barcode/DecodeFile.h"
#include "pdf/PdfModule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <memory>
#include <sys/stat.h>

namespace service {

namespace {

ServiceFailure Failure(const char *code, const QString &message) { return {QString::fromLatin1(code), message}; }

const ServiceFailure kClosing {QStringLiteral("closing"), QStringLiteral("the program is closing")};

// A picture written for the moment of the work; removed with this object.
class WorkFile
{
public:
    // Any type other than image/png gets the .jpg ending.
    WorkFile(const QString &folder, const ServicePicture &picture)
        : m_file(folder + (picture.mimeType == "image/png" ? QStringLiteral("/picture-XXXXXX.png")
                                                           : QStringLiteral("/picture-XXXXXX.jpg")))
    {
        // The byte count catches a short write, and the flush brings out an error, such as a full
        // disk, that buffering could hide.
        m_ok = m_file.open() && m_file.write(picture.bytes) == picture.bytes.size() && m_file.flush();
        // Closing keeps the file on disk under its name, so that it can be opened by path; the
        // QTemporaryFile destructor removes it.
        m_file.close();
    }
    bool Ok() const { return m_ok; }
    QString Path() const { return m_file.fileName(); }

private:
    QTemporaryFile m_file; // made new (O_EXCL), 0600, removed when it goes
    bool m_ok = false;
};

bool MakeFolder(const QString &folder)
{
    // mkpath also succeeds when the folder exists, so the mode is set again on each call.
    if (!QDir().mkpath(folder))
        return false;
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return true;
}

} // namespace

ProgramDocuments::ProgramDocuments(const BarcodeLibrary &barcodes, const QString &workFolder)
    : m_barcodes(barcodes), m_folder(workFolder)
{
    m_worker = std::thread([this] { Run(); });
}

// Takes the waiting jobs out under the lock, so the worker finds an empty queue and returns after
// the job in hand. The refusals are then called on the destroying thread, with the lock released.
ProgramDocuments::~ProgramDocuments()
{
    std::deque<Job> left;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        left.swap(m_jobs);
    }
    m_wake.notify_all();
    m_worker.join();
    for (Job &job : left)
        job.refuse();
}

// A job that comes after closing began is refused on the caller's thread, outside the lock, so its
// completion may call Queue again without a deadlock.
void ProgramDocuments::Queue(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_closing) {
            m_jobs.push_back(std::move(job));
            m_wake.notify_one();
            return;
        }
    }
    job.refuse();
}

void ProgramDocuments::Run()
{
    for (;;) {
        // Declared inside the loop, so the pictures a job holds are released before the next wait.
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || !m_jobs.empty(); });
            // After the wait, an empty queue can only mean closing.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job.run();
    }
}

void ProgramDocuments::RecogniseText(const ServicePicture &, std::function<void(const TextOutcome &)> done)
{
    done({false, Failure("unavailable", QStringLiteral("text recognition is not offered to web pages yet")), {}});
}

void ProgramDocuments::FindBarcodes(const ServicePicture &picture, std::function<void(const BarcodesOutcome &)> done)
{
    // Both closures need the completion and std::function must be copyable, so they share one
    // copy. The picture is captured by value because the caller's reference may end before the
    // worker starts.
    auto answer = std::make_shared<std::function<void(const BarcodesOutcome &)>>(std::move(done));
    Queue({[this, picture, answer] {
               // The answer goes out once the work file is gone.
               (*answer)(ReadBarcodes(picture));
           },
           [answer] { (*answer)({false, kClosing, {}}); }});
}

BarcodesOutcome ProgramDocuments::ReadBarcodes(const ServicePicture &picture) const
{
    BarcodesOutcome outcome;
    if (!m_barcodes.IsBound()) {
        outcome.failure = Failure("unavailable", QStringLiteral("the barcode reader is not available"));
        return outcome;
    }
    const bool folder = MakeFolder(m_folder);
    const WorkFile file(m_folder, picture);
    if (!folder || !file.Ok()) {
        outcome.failure = Failure("failed", QStringLiteral("the picture could not be read"));
        return outcome;
    }
    // Tells a picture without barcodes from one that was not read: the first is a success with an
    // empty list, the second a failure.
    PictureReading reading = PictureReading::NotAsked;
    const BarcodeResultSet codes = DecodeFile(file.Path(), m_barcodes, {}, &reading);
    if (reading != PictureReading::Read) {
        outcome.failure = Failure("failed", QStringLiteral("the picture could not be read"));
    } else {
        outcome.ok = true;
        for (const BarcodeResult &code : codes)
            outcome.barcodes << Barcode {code.content, code.type, code.x, code.y};
    }
    return outcome;
}

void ProgramDocuments::ComposePdf(const QList<ServicePicture> &pictures, bool searchable,
                                  std::function<void(const PdfOutcome &)> done)
{
    // Answered at once on the caller's thread, without passing through the queue.
    if (searchable) {
        done({false, Failure("unavailable", QStringLiteral("a PDF with a text layer is not offered to web pages yet")),
              {}});
        return;
    }
    auto answer = std::make_shared<std::function<void(const PdfOutcome &)>>(std::move(done));
    Queue({[this, pictures, answer] {
               // The answer goes out once the work files are gone.
               (*answer)(WriteDocument(pictures));
           },
           [answer] { (*answer)({false, kClosing, {}}); }});
}

PdfOutcome ProgramDocuments::WriteDocument(const QList<ServicePicture> &pictures) const
{
    PdfOutcome outcome;
    // The outcome starts as a failure, so each early return below carries one; it is cleared only
    // when the bytes are in hand.
    outcome.failure = Failure("failed", QStringLiteral("the PDF could not be made"));
    if (pictures.isEmpty() || !MakeFolder(m_folder))
        return outcome;
    // Keeps every work file alive until WritePdf has read the paths. The pointers are needed
    // because a WorkFile can be neither copied nor moved.
    std::vector<std::unique_ptr<WorkFile>> files;
    QStringList paths;
    for (const ServicePicture &picture : pictures) {
        files.push_back(std::make_unique<WorkFile>(m_folder, picture));
        if (!files.back()->Ok())
            return outcome;
        paths << files.back()->Path();
    }
    // Opening creates the file and fixes its unique name; it is closed again so that the writer
    // can use that name.
    QTemporaryFile output(m_folder + QStringLiteral("/document-XXXXXX.pdf"));
    if (!output.open())
        return outcome;
    output.close();
    const PdfWriteReport report
        = pdfmodule::WritePdf(PdfDocInfo::Program(), paths, output.fileName(), EmptyDocument::Refuse);
    // Every picture is a page, or there is no document.
    QFile written(output.fileName()); // the writer put a new file at the name
    // With three pictures and one skipped, the two-page document is discarded and the request
    // fails.
    if (report.written && report.skipped.isEmpty() && written.open(QIODevice::ReadOnly)) {
        outcome.pdf = written.readAll();
        outcome.ok = !outcome.pdf.isEmpty();
        if (outcome.ok)
            outcome.failure = {};
    }
    return outcome;
}

} // namespace service
