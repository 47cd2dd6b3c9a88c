/*
 * Serves the camera as an eSCL scanner: a POST creates a job and starts a photograph, and the
 * client then fetches the page with NextDocument. A job begins as Scanning and becomes Ready when
 * its page is there, Delivered once a client got it, or Canceled or Aborted. Requests for a page
 * that arrive early are parked in the job and answered when it leaves Scanning. Camera and PDF
 * results come back through the inbox and find their job by uuid, since it may have been cancelled
 * or dropped meanwhile.
 */
#include "EsclScanner.h"

#include "HttpConnection.h"
#include "RequestChecks.h"

#include <QUuid>

namespace service {

namespace {

// Finished jobs stay listed for status requests until newer ones push them out.
constexpr int kKeptJobs = 8;
const QByteArray kXml = "text/xml";

HttpResponse Xml(const QByteArray &body)
{
    return HttpResponse::Bytes(200, kXml, body);
}

HttpResponse Busy()
{
    HttpResponse r = HttpResponse::Error(503, QStringLiteral("busy"), QStringLiteral("The camera is taking a photograph."));
    r.SetHeader("Retry-After", "2");
    return r;
}

bool IsXmlBody(const QByteArray &contentType)
{
    // SANE's escl back end posts its XML as a form, as curl does by default.
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    // Parameters were cut off above, so "text/xml; charset=utf-8" passes as "text/xml".
    return type == "text/xml" || type == "application/xml" || type == "application/x-www-form-urlencoded";
}

} // namespace

EsclScanner::EsclScanner(ServiceCamera *camera, ServiceDocuments *documents, QObject *parent)
    : QObject(parent), m_camera(camera), m_documents(documents),
      m_uuid(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

// A job stays in Scanning while its PDF is being composed too, so this covers more than the
// camera's own work.
bool EsclScanner::Scanning() const
{
    for (const Job &job : m_jobs)
        if (job.state == Job::State::Scanning)
            return true;
    return false;
}

void EsclScanner::Handle(HttpConnection *connection)
{
    const HttpRequest &request = connection->Request();
    const QByteArray &path = request.path;
    const QByteArray &method = request.method;
    static const QByteArray jobsPrefix = "/eSCL/ScanJobs/";

    if (path == "/eSCL/ScannerCapabilities" && method == "GET")
        return Capabilities(connection);
    if (path == "/eSCL/ScannerStatus" && method == "GET")
        return Status(connection);
    if (path == "/eSCL/ScanJobs" && method == "POST")
        return CreateJob(connection);
    if (path.startsWith(jobsPrefix)) {
        const QByteArray rest = path.mid(jobsPrefix.size());
        // "abc/NextDocument" gives two parts and "abc" gives one. A trailing slash makes a second,
        // empty part, so "abc/" matches neither route and ends in the 404.
        const QList<QByteArray> parts = rest.split('/');
        const QString uuid = QString::fromLatin1(parts.first());
        if (parts.size() == 2 && parts[1] == "NextDocument" && method == "GET")
            return NextDocument(connection, uuid);
        if (parts.size() == 1 && method == "DELETE")
            return DeleteJob(connection, uuid);
    }
    connection->Respond(HttpResponse::Error(404, QStringLiteral("not-found"), QStringLiteral("No such scanner resource.")));
}

void EsclScanner::Capabilities(HttpConnection *connection)
{
    const QSize field = m_camera ? m_camera->FieldIn300ths() : QSize();
    // Without a valid field size the answer falls back to 2550 x 3508, which is 8.5 by about 11.7
    // inches in 1/300 inch. PDF is offered only when there is a documents object to compose it.
    connection->Respond(Xml(EsclCapabilitiesXml(field.isValid() ? field : QSize(2550, 3508), m_documents != nullptr, m_uuid)));
}

void EsclScanner::Status(HttpConnection *connection)
{
    QList<EsclJobInfo> infos;
    for (const Job &job : m_jobs) {
        EsclJobInfo info;
        info.uuid = job.uuid;
        info.ageSeconds = int(job.age.elapsed() / 1000);
        switch (job.state) {
        case Job::State::Scanning:
            info.state = "Processing";
            info.stateReason = "JobScanning";
            info.imagesToTransfer = 1;
            break;
        // A page waiting to be fetched is still reported as Processing, with one image completed
        // and one to transfer; the job counts as completed only after delivery.
        case Job::State::Ready:
            info.state = "Processing";
            info.stateReason = "JobScanning";
            info.imagesCompleted = 1;
            info.imagesToTransfer = 1;
            break;
        case Job::State::Delivered:
            info.state = "Completed";
            info.stateReason = "JobCompletedSuccessfully";
            info.imagesCompleted = 1;
            break;
        case Job::State::Canceled:
            info.state = "Canceled";
            info.stateReason = "JobCanceledByUser";
            break;
        case Job::State::Aborted:
            info.state = "Aborted";
            info.stateReason = "AbortedBySystem";
            break;
        }
        infos << info;
    }
    // The camera can be busy without any job here, so both are asked.
    const bool processing = Scanning() || (m_camera && m_camera->Busy());
    connection->Respond(Xml(EsclStatusXml(processing, infos)));
}

void EsclScanner::CreateJob(HttpConnection *connection)
{
    const HttpRequest &request = connection->Request();
    if (!IsXmlBody(request.Header("content-type"))) {
        connection->Respond(HttpResponse::Error(415, QStringLiteral("content-type"), QStringLiteral("Scan settings are XML.")));
        return;
    }
    if (!m_camera || !m_camera->Present()) {
        connection->Respond(HttpResponse::Error(503, QStringLiteral("no-camera"), QStringLiteral("No camera is connected.")));
        return;
    }
    // Checked before the settings are parsed and before any job is touched, so a refused request
    // leaves the existing jobs as they were.
    if (Scanning() || m_camera->Busy()) {
        connection->Respond(Busy());
        return;
    }
    const EsclSettingsResult parsed = ParseEsclScanSettings(request.body, m_documents != nullptr);
    if (!parsed.settings) {
        connection->Respond(HttpResponse::Error(parsed.status, QStringLiteral("settings"), parsed.message));
        return;
    }

    // One page waits for its client at a time: a page nobody fetched goes with the next job.
    for (Job &older : m_jobs) {
        if (older.state == Job::State::Ready) {
            older.state = Job::State::Aborted;
            older.page.clear();
        }
    }
    Job job;
    job.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    job.settings = *parsed.settings;
    job.age.start();
    m_jobs.append(job);
    // The new job is last and Scanning, so it is never dropped. With eight jobs kept, the ninth
    // pushes out the oldest.
    while (m_jobs.size() > kKeptJobs && m_jobs.first().state != Job::State::Scanning)
        m_jobs.removeFirst();

    CaptureOptions options;
    options.colour = job.settings.grey ? CaptureOptions::Colour::Grey : CaptureOptions::Colour::Colour;
    options.dpi = job.settings.resolution;
    // PDF has no capture format of its own: the page is taken as JPEG and Finish wraps it
    // afterwards.
    options.format = job.settings.format == "image/png" ? QByteArray("png") : QByteArray("jpeg");
    options.quality = 90;

    // The Host was checked to be this service's own loopback name.
    HttpResponse created;
    created.status = 201;
    created.SetHeader("Location", "http://" + request.Header("host") + "/eSCL/ScanJobs/" + job.uuid.toLatin1());
    // The client gets the job's address before the photograph is taken; its NextDocument request
    // can then wait in the job.
    connection->Respond(created);

    // The callback carries the uuid and not a pointer to the job, because the list can change
    // before the outcome arrives.
    const QString uuid = job.uuid;
    QPointer<EsclScanner> self(this);
    m_camera->TakePhotograph(options, m_inbox.Wrap<CaptureOutcome>([self, uuid](const CaptureOutcome &outcome) {
        if (self)
            self->Finish(uuid, outcome);
    }));
}

void EsclScanner::Finish(const QString &uuid, const CaptureOutcome &outcome)
{
    Job *job = FindJob(uuid);
    // A job deleted during the photograph is Canceled by now, and its late outcome is dropped
    // here.
    if (!job || job->state != Job::State::Scanning)
        return;
    if (!outcome.ok || outcome.pictures.isEmpty())
        return Abort(uuid);
    const ServicePicture &picture = outcome.pictures.first();
    if (job->settings.format != "application/pdf")
        return PageReady(uuid, picture.bytes, picture.mimeType);
    QPointer<EsclScanner> self(this);
    // m_documents is set here, because the parser accepts PDF only when it is. The job remains
    // Scanning until the result arrives, which keeps new jobs out.
    m_documents->ComposePdf({picture}, false, m_inbox.Wrap<PdfOutcome>([self, uuid](const PdfOutcome &pdf) {
        if (!self)
            return;
        if (pdf.ok)
            self->PageReady(uuid, pdf.pdf, "application/pdf");
        else
            self->Abort(uuid);
    }));
}

void EsclScanner::PageReady(const QString &uuid, const QByteArray &bytes, const QByteArray &type)
{
    // Looked up and checked again, since a DELETE may have come in while the PDF was being made.
    Job *job = FindJob(uuid);
    if (!job || job->state != Job::State::Scanning)
        return;
    job->state = Job::State::Ready;
    job->page = bytes;
    job->pageType = type;
    AnswerWaiting(*job);
}

void EsclScanner::Abort(const QString &uuid)
{
    Job *job = FindJob(uuid);
    if (!job || job->state != Job::State::Scanning)
        return;
    job->state = Job::State::Aborted;
    AnswerWaiting(*job);
}

// Call this only after the job has left Scanning: in any state but Ready, the waiting requests get
// a 404.
void EsclScanner::AnswerWaiting(Job &job)
{
    // The list is emptied before anyone is answered, so no request is answered twice. Entries
    // whose connection has gone are skipped and do not use up the page.
    for (const auto &connection : std::exchange(job.waiting, {})) {
        if (!connection)
            continue;
        if (job.state == Job::State::Ready) {
            connection->Respond(HttpResponse::Bytes(200, job.pageType, job.page));
            // The page goes to one client. With two waiting, the first gets it and the second
            // finds the job Delivered and gets the 404.
            job.state = Job::State::Delivered;
            job.page.clear();
        } else {
            connection->Respond(HttpResponse::Error(404, QStringLiteral("no-document"), QStringLiteral("The job has no further page.")));
        }
    }
}

void EsclScanner::NextDocument(HttpConnection *connection, const QString &uuid)
{
    Job *job = FindJob(uuid);
    if (!job) {
        connection->Respond(HttpResponse::Error(404, QStringLiteral("no-job"), QStringLiteral("No such scan job.")));
        return;
    }
    // Every request joins the queue, even when the page is ready, so AnswerWaiting alone decides
    // who gets it. A second request after delivery gets the 404 that tells the client there are no
    // more pages.
    job->waiting.append(connection);
    if (job->state != Job::State::Scanning)
        AnswerWaiting(*job);
}

void EsclScanner::DeleteJob(HttpConnection *connection, const QString &uuid)
{
    Job *job = FindJob(uuid);
    if (!job) {
        connection->Respond(HttpResponse::Error(404, QStringLiteral("no-job"), QStringLiteral("No such scan job.")));
        return;
    }
    // Jobs already finished keep their state and the request is still answered normally.
    // Cancelling does not stop the camera; it answers the waiting clients now and leaves the
    // outcome to be ignored by Finish.
    if (job->state == Job::State::Scanning || job->state == Job::State::Ready) {
        job->state = Job::State::Canceled;
        job->page.clear();
        AnswerWaiting(*job);
    }
    connection->Respond(HttpResponse());
}

// The pointer leads into m_jobs, so do not keep it across a change to the list; callers look the
// job up anew each time.
EsclScanner::Job *EsclScanner::FindJob(const QString &uuid)
{
    for (Job &job : m_jobs)
        if (job.uuid == uuid)
            return &job;
    return nullptr;
}

} // namespace service
