#pragma once

#include "CompletionInbox.h"
#include "EsclDocuments.h"
#include "ServiceBackends.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

namespace service {

class HttpConnection;

// The camera as an eSCL scanner under /eSCL: capabilities, status, and scan jobs of one
// page each. POST ScanJobs takes the photograph at once through the camera (503 while
// the camera is busy or another job is still scanning); NextDocument answers the page
// when it is ready (waiting for it meanwhile), then 404; DELETE ends the job. The
// service has checked Host and Origin before a request gets here. Service thread.
class EsclScanner : public QObject
{
    Q_OBJECT
public:
    // documents may be null: then no PDF is offered.
    EsclScanner(ServiceCamera *camera, ServiceDocuments *documents, QObject *parent = nullptr);

    // Answers a request whose path begins with "/eSCL/".
    void Handle(HttpConnection *connection);
    // Jobs still waiting for their photograph.
    bool Scanning() const;

private:
    struct Job
    {
        QString uuid;
        EsclScanSettings settings;
        QElapsedTimer age;
        enum class State { Scanning, Ready, Delivered, Canceled, Aborted } state = State::Scanning;
        QByteArray page;
        QByteArray pageType;
        QList<QPointer<HttpConnection>> waiting;
    };

    void Capabilities(HttpConnection *connection);
    void Status(HttpConnection *connection);
    void CreateJob(HttpConnection *connection);
    void NextDocument(HttpConnection *connection, const QString &uuid);
    void DeleteJob(HttpConnection *connection, const QString &uuid);
    void Finish(const QString &uuid, const CaptureOutcome &outcome);
    void PageReady(const QString &uuid, const QByteArray &bytes, const QByteArray &type);
    void Abort(const QString &uuid);
    void AnswerWaiting(Job &job);
    Job *FindJob(const QString &uuid);

    ServiceCamera *m_camera;
    ServiceDocuments *m_documents;
    QString m_uuid;
    QList<Job> m_jobs; // newest last, a few kept for the status
    CompletionInbox m_inbox{this};
};

} // namespace service
