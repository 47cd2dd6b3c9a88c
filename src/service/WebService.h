#pragma once

#include "AuditLog.h"
#include "CompletionInbox.h"
#include "HttpMessage.h"
#include "ConsentStore.h"
#include "PictureStore.h"
#include "PreviewTokens.h"
#include "ServiceBackends.h"
#include "ServiceLimits.h"
#include "ServiceToken.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace service {

class EsclScanner;
class HttpConnection;
class PreviewHub;

// The parts of the program the service calls; any may be null, and then what needs it
// answers "unavailable". Without a prompt no new origin can be allowed and no card is
// ever read.
struct ServiceParts
{
    ServiceCamera *camera = nullptr;
    ServiceCardReader *cardReader = nullptr;
    ServiceDocuments *documents = nullptr;
    ConsentPrompt *prompt = nullptr;
};

// Where the service keeps its files; Default() puts them in the private folder and reads
// the administrators' lists through XDG_CONFIG_DIRS.
struct ServiceFiles
{
    QString tokenPath;
    QString savedOriginsPath;
    QString auditLogPath;
    QStringList administratorFiles;
    static ServiceFiles Default();
};

// The camera for other programs: HTTP on 127.0.0.1 and [::1] for web pages and local
// programs (/v1/...) and an eSCL scanner for scanning programs (/eSCL/...), on one port.
//
// Every request passes the same gate before anything happens: the Host must be this
// service's loopback name (421 otherwise, against DNS rebinding); a request with an
// Origin is served only when the user or the administrators allowed that origin
// exactly (an unknown one gets 403 "consent" while the user is asked); a request
// without one needs the token from the private folder, except the preview, which takes
// a short-lived token tied to the origin it was issued to; eSCL refuses every request
// that carries an Origin. Actions with an effect are POST or DELETE with a JSON body,
// so a page cannot cause one with a simple form or no-cors request. CORS answers name
// the one allowed origin, never "*". WebSockets are checked before the handshake.
// Every answer but pictures, PDF, the preview and tervio.js is JSON.
//
// Lives on the thread that made it (the program's own), where the parts are called
// and their completions arrive; every socket is bounded by the limits.
class WebService : public QObject
{
    Q_OBJECT
public:
    WebService(const ServiceParts &parts, const ServiceFiles &files = ServiceFiles::Default(),
               const ServiceLimits &limits = {}, QObject *parent = nullptr);
    ~WebService() override;

    // Listens on 127.0.0.1 and, where the machine has it, [::1], on the port (0: any
    // free one, the same on both). False when the IPv4 address cannot be had.
    bool Listen(quint16 port);
    void Close();
    quint16 Port() const { return m_port; }
    bool Listening() const;

    ConsentStore &Consent() { return m_consent; }
    // The origins that watch the preview or take photographs right now ("local" for
    // local programs), for the tray and the capture window.
    QStringList OriginsUsingCamera() const;
    int OpenConnections() const;

signals:
    void originsUsingCameraChanged();

private:
    struct Client
    {
        QString origin; // empty for a local program with the token
        QString Key() const { return origin.isEmpty() ? QStringLiteral("local") : origin; }
    };

    void OnNewConnection(QTcpServer *server);
    void OnRequest(HttpConnection *connection);
    void Route(HttpConnection *connection, const Client &client);
    void Answer(HttpConnection *connection, const Client &client, HttpResponse response);
    void AskAbout(const QString &origin);
    bool JsonBody(HttpConnection *connection, const Client &client, QJsonObject *body);

    void Status(HttpConnection *connection, const Client &client);
    void Preview(HttpConnection *connection, bool stream);
    void Capture(HttpConnection *connection, const Client &client);
    void Picture(HttpConnection *connection, const Client &client, const QList<QByteArray> &parts);
    void Pdf(HttpConnection *connection, const Client &client);
    void ReadCard(HttpConnection *connection, const Client &client);
    void Events(HttpConnection *connection, const Client &client);
    void Script(HttpConnection *connection, const Client &client);

    void OnWebSocket();
    void Broadcast(const QJsonObject &event);
    void Use(const QString &client, int delta);

    ServiceParts m_parts;
    ServiceLimits m_limits;
    ServiceToken m_token;
    ConsentStore m_consent;
    AuditLog m_audit;
    PreviewTokens m_previewTokens;
    PictureStore m_pictures;
    QList<QTcpServer *> m_servers;
    quint16 m_port = 0;
    QSet<HttpConnection *> m_connections;
    QSet<QTcpSocket *> m_handshaking;
    QList<QWebSocket *> m_webSockets;
    QWebSocketServer *m_webSocketServer;
    PreviewHub *m_preview;
    EsclScanner *m_escl;
    QHash<QString, int> m_uses;
    CompletionInbox m_inbox{this}; // last: cleared first when the service goes
};

} // namespace service
