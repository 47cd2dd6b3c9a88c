/*
 * Serves the camera, stored pictures, PDF composition, the card reader and an event feed to web
 * pages and local programs over HTTP on the loopback addresses. A request passes OnRequest, which
 * checks host, origin consent or service token, and then Route, which picks the handler by path
 * and method. Slow work goes to the backends in m_parts, and its completion, wrapped by m_inbox,
 * answers later if the connection still exists. Pictures and camera use are kept per client key,
 * so a client reaches only what it stored itself. WebSocket clients leave the HTTP path in Events
 * and afterwards receive what Broadcast sends.
 */
#include "WebService.h"

#include "EsclScanner.h"
#include "HttpConnection.h"
#include "PreviewHub.h"
#include "RequestChecks.h"
#include "ServicePaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

// With this threshold debug and info messages stay silent unless a Qt logging rule turns the
// category on.
Q_LOGGING_CATEGORY(lcService, "tervio.service", QtWarningMsg)

// The script lives in this static library's resources, which a program links only when asked.
static void InitServiceResources()
{
    // The macro declares a function of the global namespace, so it has to be used outside
    // namespace service; that is why this helper stands above it and the constructor calls it.
    Q_INIT_RESOURCE(service);
}

namespace service {

namespace {

// An upper bound on the ids one PDF request may list: 100 are accepted, 101 are answered 400
// before a picture is looked up.
constexpr int kMaxPdfPictures = 100;

HttpResponse Refusal(int status, const char *code, const QString &message)
{
    return HttpResponse::Error(status, QString::fromLatin1(code), message);
}

// Maps a backend's failure code to an HTTP status: 409 when trying again later may help, 503 when
// a device or function is not there, 403 when it was refused. A code not listed here, the empty
// one included, becomes 500, so a new backend code needs a line here to get a status of its own.
int StatusOfFailure(const ServiceFailure &failure)
{
    if (failure.code == QLatin1String("busy"))
        return 409;
    if (failure.code == QLatin1String("no-camera") || failure.code == QLatin1String("no-reader")
        || failure.code == QLatin1String("unavailable"))
        return 503;
    if (failure.code == QLatin1String("refused"))
        return 403;
    return 500;
}

// A failure without a code still gets one in the answer: an empty code is sent as "failed" with
// status 500, while "busy" goes out unchanged with 409.
HttpResponse FailureAnswer(const ServiceFailure &failure)
{
    const QString code = failure.code.isEmpty() ? QStringLiteral("failed") : failure.code;
    return HttpResponse::Error(StatusOfFailure(failure), code, failure.message);
}

HttpResponse Unavailable(const QString &what)
{
    return HttpResponse::Error(503, QStringLiteral("unavailable"), QStringLiteral("%1 is not available.").arg(what));
}

// OnRequest and Route both ask here. A path that answers true skips the service token check in
// OnRequest, so it must be one that Route hands to Preview, which checks a preview token instead.
bool IsPreviewPath(const QByteArray &path)
{
    return path == "/v1/preview.mjpg" || path == "/v1/preview.jpg";
}

} // namespace

// The values are given by position, so their order has to follow the order of the fields in
// ServiceFiles.
ServiceFiles ServiceFiles::Default()
{
    return ServiceFiles{TokenFilePath(), SavedOriginsFilePath(), AuditLogFilePath(), AdministratorConfigFiles()};
}

// The WebSocket server made here never listens on a port itself: it only completes handshakes on
// sockets that Events passes to it. The backends in parts may be null; their signals are connected
// only when they exist, and handlers answer 503 for a missing one.
WebService::WebService(const ServiceParts &parts, const ServiceFiles &files, const ServiceLimits &limits, QObject *parent)
    : QObject(parent),
      m_parts(parts),
      m_limits(limits),
      m_token(files.tokenPath),
      m_consent(files.savedOriginsPath, files.administratorFiles),
      m_audit(files.auditLogPath),
      m_previewTokens(std::chrono::seconds(limits.previewTokenSeconds)),
      m_pictures(limits.maxPicturesPerClient, limits.maxPictureBytesPerClient),
      m_webSocketServer(new QWebSocketServer(QStringLiteral("Tervio"), QWebSocketServer::NonSecureMode, this)),
      m_preview(new PreviewHub(parts.camera, limits, this)),
      m_escl(new EsclScanner(parts.camera, parts.documents, this))
{
    InitServiceResources();
    // The origin was checked before the socket was handed over; this is the second lock.
    connect(m_webSocketServer, &QWebSocketServer::originAuthenticationRequired, this,
            [this](QWebSocketCorsAuthenticator *authenticator) {
                // An empty origin means a local program, which had to show the service token in
                // OnRequest before its socket got here. Any other origin must stand as Allowed at
                // this moment too, so consent withdrawn between the request and the handshake
                // still stops the connection.
                const QByteArray raw = authenticator->origin().toUtf8();
                const QString origin = CanonicalOrigin(raw);
                authenticator->setAllowed(raw.isEmpty() || m_consent.Standing(origin) == OriginStanding::Allowed);
            });
    connect(m_webSocketServer, &QWebSocketServer::newConnection, this, &WebService::OnWebSocket);

    // Backend signals become small JSON events for the open WebSockets, for example
    // {"event":"busy","busy":true}. Scripts depend on these names, so changing one changes the
    // interface.
    if (ServiceCamera *camera = m_parts.camera) {
        connect(camera, &ServiceCamera::presentChanged, this, [this](bool present) {
            Broadcast({{QStringLiteral("event"), QStringLiteral("camera")}, {QStringLiteral("present"), present}});
        });
        connect(camera, &ServiceCamera::busyChanged, this, [this](bool busy) {
            Broadcast({{QStringLiteral("event"), QStringLiteral("busy")}, {QStringLiteral("busy"), busy}});
        });
        connect(camera, &ServiceCamera::automaticCaptureFired, this, [this] {
            Broadcast({{QStringLiteral("event"), QStringLiteral("automatic-capture")}});
        });
    }
    if (ServiceCardReader *reader = m_parts.cardReader) {
        connect(reader, &ServiceCardReader::presentChanged, this, [this](bool present) {
            Broadcast({{QStringLiteral("event"), QStringLiteral("card-reader")}, {QStringLiteral("present"), present}});
        });
        connect(reader, &ServiceCardReader::cardLaid, this, [this] {
            Broadcast({{QStringLiteral("event"), QStringLiteral("card")}});
        });
    }
}

// Close runs here, while the containers that its signal handlers touch still exist; aborting a
// WebSocket can call such a handler at once.
WebService::~WebService()
{
    Close();
}

// Opens the IPv4 loopback listener first and the IPv6 one on the same port number. Only a failure
// on IPv4 makes it return false. Calling it again first drops the old listeners and all
// connections, so after a failed call the service is not listening at all.
bool WebService::Listen(quint16 port)
{
    Close();
    auto *v4 = new QTcpServer(this);
    if (!v4->listen(QHostAddress::LocalHost, port)) {
        qCWarning(lcService) << "cannot listen on 127.0.0.1 port" << port << v4->errorString();
        delete v4;
        return false;
    }
    // Read back from the socket rather than taken from the argument: with port 0 the system
    // chooses a free one, and both the IPv6 listener and the Host check in OnRequest need the real
    // number.
    m_port = v4->serverPort();
    m_servers << v4;
    auto *v6 = new QTcpServer(this);
    if (v6->listen(QHostAddress::LocalHostIPv6, m_port))
        m_servers << v6;
    else
        delete v6; // a machine without IPv6 loopback is served on 127.0.0.1 alone
    for (QTcpServer *server : m_servers) {
        server->setMaxPendingConnections(m_limits.maxConnections);
        connect(server, &QTcpServer::newConnection, this, [this, server] { OnNewConnection(server); });
    }
    return true;
}

// Stops the listeners first, so that no new connection arrives while the old ones are dropped. It
// may be called when nothing is open, as Listen does.
void WebService::Close()
{
    // Each container is emptied by std::exchange before its contents are destroyed. Handlers that
    // run during the loop remove entries from the member, and doing that to the container being
    // walked would invalidate the iteration.
    for (QTcpServer *server : std::exchange(m_servers, {}))
        delete server;
    for (HttpConnection *connection : std::exchange(m_connections, {}))
        delete connection;
    for (QTcpSocket *socket : std::exchange(m_handshaking, {}))
        socket->deleteLater();
    for (QWebSocket *socket : std::exchange(m_webSockets, {})) {
        // abort can emit disconnected at once, and the handler set in OnWebSocket then also asks
        // for deleteLater. Asking twice is harmless, as Qt deletes the object once.
        socket->abort();
        socket->deleteLater();
    }
    m_port = 0;
}

bool WebService::Listening() const
{
    return !m_servers.isEmpty();
}

// Sums plain HTTP connections, sockets in the middle of a WebSocket handshake and open WebSockets,
// so that a long-lived event feed uses up the connection limit as well.
int WebService::OpenConnections() const
{
    return int(m_connections.size() + m_handshaking.size() + m_webSockets.size());
}

QStringList WebService::OriginsUsingCamera() const
{
    QStringList origins;
    for (auto it = m_uses.cbegin(); it != m_uses.cend(); ++it)
        if (it.value() > 0)
            origins << it.key();
    // Sorted so that the list does not depend on the order in which the container holds its keys.
    origins.sort();
    return origins;
}

// Counts the streams and photographs a client has in progress, and signals only when the client
// starts or stops using the camera. Two streams give 0 to 1 (signal), 1 to 2 (none), 2 to 1
// (none), 1 to 0 (signal, entry removed). Each +1 needs exactly one -1 later, or the client stays
// listed as using the camera.
void WebService::Use(const QString &client, int delta)
{
    const bool before = m_uses.value(client) > 0;
    const int count = m_uses.value(client) + delta;
    if (count > 0)
        m_uses.insert(client, count);
    else
        m_uses.remove(client);
    if (before != (count > 0))
        emit originsUsingCameraChanged();
}

void WebService::OnNewConnection(QTcpServer *server)
{
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied
    // here.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        // The limit is checked anew for each socket: with a limit of 10 and 9 open, the first
        // waiting socket is taken and the second gets 503.
        if (OpenConnections() >= m_limits.maxConnections) {
            // Answered at once and dropped; it lives at most the linger time and is not counted.
            auto *overflow = new HttpConnection(socket, m_limits, this);
            overflow->Respond(Refusal(503, "too-many-connections", QStringLiteral("Too many connections are open.")));
            continue;
        }
        auto *connection = new HttpConnection(socket, m_limits, this);
        m_connections.insert(connection);
        connect(connection, &HttpConnection::requestReady, this, &WebService::OnRequest);
        connect(connection, &HttpConnection::closed, this, [this](HttpConnection *c) { m_connections.remove(c); });
    }
}

// The final step for requests whose client is known. For a web page it names the page's own
// origin, without which a browser withholds the answer from the script, and Vary tells caches that
// the answer differs by origin. The response is taken by value, so these headers go on this
// method's own copy.
void WebService::Answer(HttpConnection *connection, const Client &client, HttpResponse response)
{
    if (!client.origin.isEmpty()) {
        response.SetHeader("Access-Control-Allow-Origin", client.origin.toLatin1());
        response.SetHeader("Vary", "Origin");
    }
    connection->Respond(response);
}

// Starts the question to the user and returns without waiting. Nothing is asked without a prompt
// backend or when BeginAsking declines.
void WebService::AskAbout(const QString &origin)
{
    if (!m_parts.prompt || !m_consent.BeginAsking(origin))
        return;
    m_audit.Record(origin, QStringLiteral("consent"), QStringLiteral("asked"));
    QPointer<WebService> self(this);
    m_parts.prompt->AskOrigin(origin, m_inbox.Wrap<OriginDecision>([self, origin](const OriginDecision &decision) {
        if (!self)
            return;
        self->m_consent.Decide(origin, decision);
        // Indexed by the numeric value of the decision, so the words must stay in the order of
        // OriginDecision's values and a new value needs a word here.
        static const char *const names[] = {"allowed once", "allowed always", "refused"};
        self->m_audit.Record(origin, QStringLiteral("consent"), QString::fromLatin1(names[int(decision)]));
    }));
}

// Decides who is asking before anything is routed. The order matters: the host comes first, then
// the scanner paths with their own rule, then consent for a page or the token for a program. Only
// a request that passes reaches Route.
void WebService::OnRequest(HttpConnection *connection)
{
    const HttpRequest &request = connection->Request();
    if (!IsLoopbackHost(request.Header("host"), m_port)) {
        connection->Respond(Refusal(421, "host", QStringLiteral("This service answers only to its loopback address.")));
        return;
    }
    const bool hasOrigin = request.HasHeader("origin");

    // This branch stands before the consent and token checks, so neither applies to it: a request
    // with an Origin header is refused whatever the user decided for that site, and others go to
    // the scanner. The slash in the prefix keeps a path such as /eSCLx out.
    if (request.path == "/eSCL" || request.path.startsWith("/eSCL/")) {
        if (hasOrigin) {
            const QString origin = CanonicalOrigin(request.Header("origin"));
            m_audit.Record(origin.isEmpty() ? QStringLiteral("unreadable origin") : origin, QStringLiteral("scan"), QStringLiteral("refused"));
            connection->Respond(Refusal(403, "origin", QStringLiteral("Web pages cannot use the scanner.")));
            return;
        }
        m_escl->Handle(connection);
        return;
    }

    // Stays without an origin for a local program. From here on an empty client.origin means
    // exactly that, and the handlers, the audit entries and the picture store rely on it.
    Client client;
    if (hasOrigin) {
        const QString origin = CanonicalOrigin(request.Header("origin"));
        if (origin.isEmpty()) {
            connection->Respond(Refusal(403, "origin", QStringLiteral("The page's origin is not one that can be allowed.")));
            return;
        }
        switch (m_consent.Standing(origin)) {
        case OriginStanding::Allowed:
            break;
        case OriginStanding::Refused:
            // The path comes from the requester, so only its first 64 characters go into the audit
            // log.
            m_audit.Record(origin, QString::fromLatin1(request.method + ' ' + request.path.left(64)), QStringLiteral("refused"));
            connection->Respond(Refusal(403, "refused", QStringLiteral("The user did not allow this site to use the camera.")));
            return;
        case OriginStanding::Unknown:
        case OriginStanding::Asking:
            // The request is not held open while the user thinks. It is refused with code
            // "consent", and the page has to ask again once the user has decided.
            AskAbout(origin);
            connection->Respond(Refusal(403, "consent", QStringLiteral("The user is asked whether this site may use the camera.")));
            return;
        }
        client.origin = origin;
    } else if (!IsPreviewPath(request.path) && !m_token.Matches(BearerToken(request.Header("authorization")))) {
        // Preview paths are let through without the service token because an <img> element can
        // send neither an Origin nor an Authorization header of its own; Preview then requires the
        // token in the query.
        connection->Respond(Refusal(401, "token", QStringLiteral("Programs on this computer send the service token.")));
        return;
    }
    Route(connection, client);
}

// On failure this has already answered the connection, so a caller must simply return and not
// answer again. On success body holds the parsed object.
bool WebService::JsonBody(HttpConnection *connection, const Client &client, QJsonObject *body)
{
    const HttpRequest &request = connection->Request();
    // A page can send a form or plain text to another origin without asking, but application/json
    // makes the browser send a preflight first. Accepting other types would lose that step.
    if (!IsJsonContentType(request.Header("content-type"))) {
        Answer(connection, client, Refusal(415, "content-type", QStringLiteral("Actions take a JSON body (application/json).")));
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    // Valid JSON that is not an object is refused too: [1] parses without error and still gets
    // 400.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        Answer(connection, client, Refusal(400, "json", QStringLiteral("The body is not a JSON object.")));
        return false;
    }
    *body = document.object();
    return true;
}

void WebService::Route(HttpConnection *connection, const Client &client)
{
    const HttpRequest &request = connection->Request();
    const QByteArray &path = request.path;
    const QByteArray &method = request.method;

    // An upgrade is a GET with special headers, so it must be recognised before the ordinary
    // paths; further down, /v1/events answers 400 to say that a WebSocket is needed.
    if (request.IsWebSocketUpgrade()) {
        if (path == "/v1/events")
            return Events(connection, client);
        return Answer(connection, client, Refusal(404, "not-found", QStringLiteral("No WebSocket here.")));
    }
    // Handled before the paths, whose method checks would answer OPTIONS with 405. OnRequest has
    // run already, so only an allowed origin gets this 204. Content-Type is listed because JSON
    // bodies need it, and the browser may keep the result for 600 seconds, ten minutes.
    if (method == "OPTIONS") {
        if (client.origin.isEmpty())
            return connection->Respond(Refusal(405, "method", QStringLiteral("Preflight requests come from web pages.")));
        HttpResponse preflight;
        preflight.status = 204;
        preflight.SetHeader("Access-Control-Allow-Methods", "GET, POST, DELETE");
        preflight.SetHeader("Access-Control-Allow-Headers", "Content-Type");
        preflight.SetHeader("Access-Control-Max-Age", "600");
        if (request.Header("access-control-request-private-network") == "true")
            preflight.SetHeader("Access-Control-Allow-Private-Network", "true");
        return Answer(connection, client, preflight);
    }

    // When the method is wrong this answers 405 itself, so the callers below return afterwards in
    // either case.
    const auto expect = [&](const char *wanted) {
        if (method == wanted)
            return true;
        Answer(connection, client, Refusal(405, "method", QStringLiteral("Use %1 here.").arg(QLatin1String(wanted))));
        return false;
    };
    if (IsPreviewPath(path)) {
        if (expect("GET"))
            Preview(connection, path.endsWith(".mjpg"));
        return;
    }
    if (path == "/v1/status") {
        if (expect("GET"))
            Status(connection, client);
        return;
    }
    if (path == "/v1/capture") {
        if (expect("POST"))
            Capture(connection, client);
        return;
    }
    // The rest of the path is cut at the slashes: /v1/pictures/ID/text gives the parts ID and
    // text, and /v1/pictures/ID gives ID alone.
    if (path.startsWith("/v1/pictures/"))
        return Picture(connection, client, path.mid(int(strlen("/v1/pictures/"))).split('/'));
    if (path == "/v1/pdf") {
        if (expect("POST"))
            Pdf(connection, client);
        return;
    }
    if (path == "/v1/idcard/read") {
        if (expect("POST"))
            ReadCard(connection, client);
        return;
    }
    if (path == "/v1/events")
        return Answer(connection, client, Refusal(400, "websocket", QStringLiteral("Events come over a WebSocket.")));
    if (path == "/v1/tervio.js") {
        if (expect("GET"))
            Script(connection, client);
        return;
    }
    Answer(connection, client, Refusal(404, "not-found", QStringLiteral("No such resource.")));
}

// Tells a client what it can use now. The "may" list follows the backends that exist, not whether
// a device is plugged in; that is reported separately as "present". Card reading is listed only
// with a prompt, because ReadCard cannot go on without the user's answer.
void WebService::Status(HttpConnection *connection, const Client &client)
{
    ServiceCamera *camera = m_parts.camera;
    ServiceCardReader *reader = m_parts.cardReader;
    QJsonArray may;
    if (camera)
        may << QStringLiteral("preview") << QStringLiteral("capture") << QStringLiteral("pictures");
    if (m_parts.documents)
        may << QStringLiteral("text") << QStringLiteral("barcodes") << QStringLiteral("pdf");
    if (reader && m_parts.prompt)
        may << QStringLiteral("idcard");
    may << QStringLiteral("events");
    const QJsonObject status{
        {QStringLiteral("version"), QStringLiteral(TERVIO_VERSION)},
        {QStringLiteral("camera"), QJsonObject{{QStringLiteral("present"), camera && camera->Present()},
                                               {QStringLiteral("busy"), camera && camera->Busy()}}},
        {QStringLiteral("cardReader"), QJsonObject{{QStringLiteral("present"), reader && reader->Present()}}},
        {QStringLiteral("origin"), client.origin.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(client.origin)},
        {QStringLiteral("may"), may},
        {QStringLiteral("previewToken"), QString::fromLatin1(m_previewTokens.Issue(client.origin))},
        {QStringLiteral("previewTokenSeconds"), qint64(m_previewTokens.Lifetime().count())},
    };
    Answer(connection, client, HttpResponse::Json(200, status));
}

void WebService::Preview(HttpConnection *connection, bool stream)
{
    const HttpRequest &request = connection->Request();
    // Holds the origin the token was issued to, or nothing when the token is not accepted. An
    // empty origin inside it is a valid result and means a local program.
    const auto owner = m_previewTokens.OriginOf(request.query.queryItemValue(QStringLiteral("token")).toLatin1());
    Client client;
    if (request.HasHeader("origin"))
        client.origin = CanonicalOrigin(request.Header("origin"));
    // The token is good only for the origin it was issued to; an <img> sends no Origin.
    if (!owner || (request.HasHeader("origin") && *owner != client.origin)) {
        Answer(connection, client, Refusal(401, "preview-token", QStringLiteral("The preview needs a current token from /v1/status.")));
        return;
    }
    // A site the user has since removed loses the preview with it.
    if (!owner->isEmpty() && m_consent.Standing(*owner) != OriginStanding::Allowed) {
        Answer(connection, client, Refusal(403, "refused", QStringLiteral("This site may no longer use the camera.")));
        return;
    }
    if (!m_parts.camera) {
        Answer(connection, client, Unavailable(QStringLiteral("The camera")));
        return;
    }
    if (!stream) {
        m_preview->AddSingleFrame(connection);
        return;
    }
    if (!m_preview->CanStream()) {
        Answer(connection, client, Refusal(503, "busy", QStringLiteral("Too many preview streams are open.")));
        return;
    }
    // The key is built from the token's owner, as the request itself may carry no origin. It is
    // the same key Capture uses, so a site's streams and photographs add up in one count.
    const QString user = Client{*owner}.Key();
    m_audit.Record(*owner, QStringLiteral("preview"), QStringLiteral("started"));
    Use(user, +1);
    // Connected before the stream is added, so that a connection closing at any time from then on
    // gives its count back.
    connect(connection, &HttpConnection::closed, this, [this, user] { Use(user, -1); });
    m_preview->AddStream(connection);
}

// Refuses what can be refused at once, then lets the camera work and answers from the completion.
// The connection may close meanwhile: the pictures are still stored and the result recorded, and
// only the answer is dropped.
void WebService::Capture(HttpConnection *connection, const Client &client)
{
    QJsonObject body;
    if (!JsonBody(connection, client, &body))
        return;
    const CaptureOptionsResult parsed = CaptureOptionsFromJson(body);
    if (!parsed.options)
        return Answer(connection, client, Refusal(400, "options", parsed.error));
    ServiceCamera *camera = m_parts.camera;
    if (!camera)
        return Answer(connection, client, Unavailable(QStringLiteral("The camera")));
    if (!camera->Present())
        return Answer(connection, client, Refusal(503, "no-camera", QStringLiteral("No camera is connected.")));
    // An early answer only. The camera may still report "busy" through the completion, which
    // FailureAnswer turns into the same 409.
    if (camera->Busy())
        return Answer(connection, client, Refusal(409, "busy", QStringLiteral("The camera is taking a photograph.")));

    const CaptureOptions options = *parsed.options;
    QPointer<WebService> self(this);
    QPointer<HttpConnection> waiting(connection);
    // Counted before the call because the completion may come early. If its -1 ran first, it would
    // find nothing to take away, and the +1 after it would leave the client listed for good.
    Use(client.Key(), +1);
    camera->TakePhotograph(options, m_inbox.Wrap<CaptureOutcome>([self, waiting, client, options](const CaptureOutcome &outcome) {
        if (!self)
            return;
        self->Use(client.Key(), -1);
        // Success without a picture is treated as a failure and answered as "failed" with status
        // 500.
        if (!outcome.ok || outcome.pictures.isEmpty()) {
            self->m_audit.Record(client.origin, QStringLiteral("capture"), outcome.failure.code);
            if (waiting)
                self->Answer(waiting, client, FailureAnswer(outcome.ok ? ServiceFailure{QStringLiteral("failed"), {}} : outcome.failure));
            return;
        }
        // Written by hand around the pictures: base64 needs no escaping, and a picture of
        // megabytes is not copied through a JSON document twice.
        QByteArray answer = "{\"pictures\":[";
        for (qsizetype i = 0; i < outcome.pictures.size(); ++i) {
            const ServicePicture &picture = outcome.pictures[i];
            const QJsonObject item{
                {QStringLiteral("id"), self->m_pictures.Add(client.Key(), picture)},
                {QStringLiteral("type"), QString::fromLatin1(picture.mimeType)},
                {QStringLiteral("bytes"), qint64(picture.bytes.size())},
                {QStringLiteral("width"), picture.size.width()},
                {QStringLiteral("height"), picture.size.height()},
                {QStringLiteral("dpi"), picture.dpi},
            };
            QByteArray json = QJsonDocument(item).toJson(QJsonDocument::Compact);
            if (options.inlineData) {
                // Takes off the closing brace, adds the data member and closes again:
                // {"id":"a","dpi":300} becomes {"id":"a","dpi":300,"data":"..."}. The leading
                // comma is right because the object always has members before it.
                json.chop(1);
                json += ",\"data\":\"" + picture.bytes.toBase64() + "\"}";
            }
            answer += (i ? "," : "") + json;
        }
        answer += "]}";
        self->m_audit.Record(client.origin, QStringLiteral("capture"), QStringLiteral("ok"));
        if (waiting)
            self->Answer(waiting, client, HttpResponse::Bytes(200, "application/json", answer));
    }));
}

// Serves one stored picture: GET and DELETE on the picture itself, POST on its "text" and
// "barcodes" actions. More than two path parts or a malformed id is a plain 404.
void WebService::Picture(HttpConnection *connection, const Client &client, const QList<QByteArray> &parts)
{
    const QString id = QString::fromLatin1(parts.first());
    if (parts.size() > 2 || !PictureStore::IsPictureId(id))
        return Answer(connection, client, Refusal(404, "not-found", QStringLiteral("No such picture.")));
    const QByteArray &method = connection->Request().method;
    // Looked up under the asker's key, so another client's id gets the same 404 as one that does
    // not exist.
    const std::optional<ServicePicture> picture = m_pictures.Find(client.Key(), id);

    if (parts.size() == 1) {
        if (method == "GET") {
            if (!picture)
                return Answer(connection, client, Refusal(404, "not-found", QStringLiteral("No such picture.")));
            return Answer(connection, client, HttpResponse::Bytes(200, picture->mimeType, picture->bytes));
        }
        if (method == "DELETE") {
            if (!m_pictures.Remove(client.Key(), id))
                return Answer(connection, client, Refusal(404, "not-found", QStringLiteral("No such picture.")));
            m_audit.Record(client.origin, QStringLiteral("delete picture"), QStringLiteral("ok"));
            return Answer(connection, client, HttpResponse::Json(200, QJsonObject{{QStringLiteral("deleted"), true}}));
        }
        return Answer(connection, client, Refusal(405, "method", QStringLiteral("Use GET or DELETE here.")));
    }

    const QByteArray action = parts[1];
    if (action != "text" && action != "barcodes")
        return Answer(connection, client, Refusal(404, "not-found", QStringLiteral("No such resource.")));
    if (method != "POST")
        return Answer(connection, client, Refusal(405, "method", QStringLiteral("Use POST here.")));
    QJsonObject body;
    // Neither action reads anything from the body, but it must still be a JSON object, {} being
    // enough, so the content type rule of JsonBody holds here as well.
    if (!JsonBody(connection, client, &body))
        return;
    if (!picture)
        return Answer(connection, client, Refusal(404, "not-found", QStringLiteral("No such picture.")));
    if (!m_parts.documents)
        return Answer(connection, client, Unavailable(action == "text" ? QStringLiteral("Text recognition") : QStringLiteral("Barcode reading")));

    QPointer<WebService> self(this);
    QPointer<HttpConnection> waiting(connection);
    if (action == "text") {
        m_parts.documents->RecogniseText(*picture, m_inbox.Wrap<TextOutcome>([self, waiting, client](const TextOutcome &outcome) {
            if (!self)
                return;
            self->m_audit.Record(client.origin, QStringLiteral("text"), outcome.ok ? QStringLiteral("ok") : outcome.failure.code);
            if (waiting)
                self->Answer(waiting, client, outcome.ok ? HttpResponse::Json(200, {{QStringLiteral("text"), outcome.text}})
                                                         : FailureAnswer(outcome.failure));
        }));
        return;
    }
    m_parts.documents->FindBarcodes(*picture, m_inbox.Wrap<BarcodesOutcome>([self, waiting, client](const BarcodesOutcome &outcome) {
        if (!self)
            return;
        self->m_audit.Record(client.origin, QStringLiteral("barcodes"), outcome.ok ? QStringLiteral("ok") : outcome.failure.code);
        if (!waiting)
            return;
        if (!outcome.ok)
            return self->Answer(waiting, client, FailureAnswer(outcome.failure));
        QJsonArray barcodes;
        for (const Barcode &b : outcome.barcodes)
            barcodes.append(QJsonObject{{QStringLiteral("text"), b.text}, {QStringLiteral("type"), b.type},
                                        {QStringLiteral("x"), b.x}, {QStringLiteral("y"), b.y}});
        self->Answer(waiting, client, HttpResponse::Json(200, {{QStringLiteral("barcodes"), barcodes}}));
    }));
}

// Collects the listed pictures in the order given, repeats included, and composes them in one
// call. A single unknown id refuses the whole request, so a PDF never comes out with pages
// silently left out.
void WebService::Pdf(HttpConnection *connection, const Client &client)
{
    QJsonObject body;
    if (!JsonBody(connection, client, &body))
        return;
    const QJsonValue ids = body.value(QStringLiteral("pictures"));
    const QJsonValue searchable = body.value(QStringLiteral("searchable"));
    if (!ids.isArray() || ids.toArray().isEmpty() || ids.toArray().size() > kMaxPdfPictures)
        return Answer(connection, client, Refusal(400, "options", QStringLiteral("\"pictures\" must list 1 to %1 picture ids.").arg(kMaxPdfPictures)));
    // Leaving "searchable" out is allowed and counts as false in toBool below. A number or a
    // string is refused rather than quietly read as false.
    if (!searchable.isUndefined() && !searchable.isBool())
        return Answer(connection, client, Refusal(400, "options", QStringLiteral("\"searchable\" must be true or false.")));
    QList<ServicePicture> pictures;
    for (const QJsonValue &id : ids.toArray()) {
        const std::optional<ServicePicture> picture =
            PictureStore::IsPictureId(id.toString()) ? m_pictures.Find(client.Key(), id.toString()) : std::nullopt;
        // The id is echoed to help the caller find it, cut to 40 characters because it is the
        // caller's own text of any length.
        if (!picture)
            return Answer(connection, client, Refusal(404, "not-found", QStringLiteral("No such picture: %1.").arg(id.toString().left(40))));
        pictures << *picture;
    }
    if (!m_parts.documents)
        return Answer(connection, client, Unavailable(QStringLiteral("PDF composition")));
    QPointer<WebService> self(this);
    QPointer<HttpConnection> waiting(connection);
    m_parts.documents->ComposePdf(pictures, searchable.toBool(), m_inbox.Wrap<PdfOutcome>([self, waiting, client](const PdfOutcome &outcome) {
        if (!self)
            return;
        self->m_audit.Record(client.origin, QStringLiteral("pdf"), outcome.ok ? QStringLiteral("ok") : outcome.failure.code);
        if (waiting)
            self->Answer(waiting, client, outcome.ok ? HttpResponse::Bytes(200, "application/pdf", outcome.pdf)
                                                     : FailureAnswer(outcome.failure));
    }));
}

// Works in two waits: first the user is asked about this very request, then the card is read.
// Consent to use the camera is not enough here. The audit log gets the user's answer and the
// outcome of the reading, not the card's fields.
void WebService::ReadCard(HttpConnection *connection, const Client &client)
{
    QJsonObject body;
    if (!JsonBody(connection, client, &body))
        return;
    if (!m_parts.cardReader || !m_parts.prompt)
        return Answer(connection, client, Unavailable(QStringLiteral("The card reader")));
    if (!m_parts.cardReader->Present())
        return Answer(connection, client, Refusal(503, "no-reader", QStringLiteral("No card reader is connected.")));
    QPointer<WebService> self(this);
    QPointer<HttpConnection> waiting(connection);
    m_parts.prompt->AskCardReading(client.origin, m_inbox.Wrap<bool>([self, waiting, client](const bool &allowed) {
        if (!self)
            return;
        self->m_audit.Record(client.origin, QStringLiteral("read card"), allowed ? QStringLiteral("allowed") : QStringLiteral("refused"));
        // The card is read only for a requester that is still there to receive it.
        if (!waiting)
            return;
        if (!allowed)
            return self->Answer(waiting, client, Refusal(403, "refused", QStringLiteral("The user did not allow reading the card.")));
        // Looked at again because the user may take long to answer, and the check above the
        // question tells nothing about this moment.
        if (!self->m_parts.cardReader)
            return self->Answer(waiting, client, Unavailable(QStringLiteral("The card reader")));
        self->m_parts.cardReader->ReadCard(self->m_inbox.Wrap<CardOutcome>([self, waiting, client](const CardOutcome &outcome) {
            if (!self)
                return;
            self->m_audit.Record(client.origin, QStringLiteral("card"), outcome.ok ? QStringLiteral("read") : outcome.failure.code);
            if (!waiting)
                return;
            if (!outcome.ok)
                return self->Answer(waiting, client, FailureAnswer(outcome.failure));
            QJsonArray fields;
            for (const auto &field : outcome.fields)
                fields.append(QJsonObject{{QStringLiteral("name"), field.first}, {QStringLiteral("value"), field.second}});
            self->Answer(waiting, client, HttpResponse::Json(200, {{QStringLiteral("fields"), fields},
                                                                   {QStringLiteral("photo"), QString::fromLatin1(outcome.photoJpeg.toBase64())}}));
        }));
    }));
}

// Moves the socket from the HTTP connection to the WebSocket server. Until OnWebSocket takes over,
// m_handshaking keeps it counted and lets Close drop it.
void WebService::Events(HttpConnection *connection, const Client &client)
{
    QTcpSocket *socket = connection->ReleaseSocket();
    if (!socket)
        return;
    m_audit.Record(client.origin, QStringLiteral("events"), QStringLiteral("connected"));
    // Until its handshake is done the socket is ours to count and to drop.
    m_handshaking.insert(socket);
    connect(socket, &QObject::destroyed, this, [this, socket] { m_handshaking.remove(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // remove succeeds only while the handshake is unfinished. Once the WebSocket has the
        // socket, this handler must not delete it.
        if (m_handshaking.remove(socket))
            socket->deleteLater();
    });
    // Comes last, since the handshake can complete from here on and OnWebSocket expects to find
    // the socket in m_handshaking.
    m_webSocketServer->handleConnection(socket);
}

void WebService::OnWebSocket()
{
    while (QWebSocket *socket = m_webSocketServer->nextPendingConnection()) {
        socket->setParent(this);
        // Clients have nothing to send on this feed, so the buffer and message sizes are kept
        // small to bound the memory a connection can take.
        socket->setReadBufferSize(4096);
        socket->setMaxAllowedIncomingFrameSize(1024);
        socket->setMaxAllowedIncomingMessageSize(1024);
        m_webSockets.append(socket);
        // Its TCP socket now belongs to the WebSocket.
        for (QTcpSocket *handshaking : std::as_const(m_handshaking)) {
            if (handshaking->peerPort() == socket->peerPort()) {
                // The loop must end right after this, because removing an entry invalidates the
                // walk over the set. The disconnect below takes off the handlers that Events
                // added, so the socket's lifetime is left to the WebSocket.
                m_handshaking.remove(handshaking);
                disconnect(handshaking, nullptr, this, nullptr);
                break;
            }
        }
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_webSockets.removeAll(socket);
            socket->deleteLater();
        });
    }
}

// Turns the event into text once and sends the same text to each open WebSocket. Sockets still in
// their handshake are not in the list and miss it, so a client should ask for /v1/status after
// connecting.
void WebService::Broadcast(const QJsonObject &event)
{
    const QString text = QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
    for (QWebSocket *socket : m_webSockets)
        socket->sendTextMessage(text);
}

void WebService::Script(HttpConnection *connection, const Client &client)
{
    // A path starting with ":/" is read from the resources built into the program, which
    // InitServiceResources registered in the constructor; without that call the open below fails.
    QFile file(QStringLiteral(":/service/tervio.js"));
    if (!file.open(QIODevice::ReadOnly))
        return Answer(connection, client, Refusal(500, "failed", QStringLiteral("The script is missing from the program.")));
    Answer(connection, client, HttpResponse::Bytes(200, "text/javascript; charset=utf-8", file.readAll()));
}

} // namespace service
