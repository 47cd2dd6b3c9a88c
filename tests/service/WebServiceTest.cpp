// The web service over real loopback sockets, with a made-up camera: what a hostile page
// or client gets, what an allowed page and a local program get, the preview, the events
// and the eSCL scanner as scanning programs drive it.
#include "ServiceFakes.h"

#include "service/WebService.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QWebSocket>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace service;
using namespace servicetest;
using testsupport::MakeTempFolder;
using testsupport::ReadFile;
using testsupport::WaitFor;
using testsupport::WriteFile;

namespace {

// Sends real HTTP and WebSocket traffic over loopback to a WebService whose camera, card reader,
// documents and consent prompt are fakes. The fixture prepares the files, Start builds the service
// on them and reads the token it made, and the small helpers turn a method, target and identity
// header into a parsed answer. A client is known either by an Origin header or by the bearer
// token, and most cases turn on that difference. Tests steer the fakes directly and then wait for
// the effect to appear at the socket, in the log or in the connection count.
const QByteArray kOffice = "https://office.example";     // allowed by the administrators
const QByteArray kOther = "https://other.example";       // allowed by the administrators too
const QByteArray kStranger = "https://stranger.example"; // never allowed

// A body that is no JSON object gives an empty object here, so lookups in it return defaults and
// the expectation fails without a crash.
QJsonObject JsonOf(const RawAnswer &answer)
{
    return QJsonDocument::fromJson(answer.body).object();
}

// SetUp only prepares files and parts. Each test calls Start itself, so that it can first set
// limits or swap a part, as the service receives them when it is constructed.
class WebServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString folder = MakeTempFolder();
        m_files.tokenPath = folder + QStringLiteral("/service-token");
        m_files.savedOriginsPath = folder + QStringLiteral("/service-origins");
        m_files.auditLogPath = folder + QStringLiteral("/service.log");
        m_files.administratorFiles = {folder + QStringLiteral("/xdg/tervio/service.ini")};
        // Written before any service exists, so both origins are already allowed when the first
        // request comes and the prompt is not needed for them.
        ASSERT_TRUE(WriteFile(m_files.administratorFiles.first(), "[Service]\nAllowedOrigins=" + kOffice + " " + kOther + "\n"));
        m_parts = ServiceParts{&m_camera, &m_reader, &m_documents, &m_prompt};
    }

    // May be called again within a test to stand for a new run of the program: the files and fakes
    // stay, while the service, its port and what it held in memory are new.
    void Start(const ServiceLimits &limits = {})
    {
        // The new service is built before the assignment destroys the old one. Listening on port 0
        // lets the system choose, so the two do not compete for a port.
        m_service = std::make_unique<WebService>(m_parts, m_files, limits);
        ASSERT_TRUE(m_service->Listen(0));
        m_port = m_service->Port();
        // Read only after the service is constructed, because the folder starts out without a
        // token file.
        m_token = ReadFile(m_files.tokenPath).trimmed();
        ASSERT_EQ(m_token.size(), 64);
    }

    // Gives a whole header line, as OriginHeader does, so either can be passed wherever a helper
    // takes the client's identity.
    QByteArray Auth() const { return "Authorization: Bearer " + m_token; }
    static QByteArray OriginHeader(const QByteArray &origin) { return "Origin: " + origin; }

    // Opens a connection for this one request and reads until the service closes it, so it does
    // not suit streams that stay open.
    RawAnswer Send(const QByteArray &method, const QByteArray &target, const QList<QByteArray> &headers = {},
                   const QByteArray &body = {})
    {
        return Exchange(m_port, Request(m_port, method, target, headers, body));
    }
    // The content type matters as much as the body: the same POST sent as plain text is expected
    // to get 415.
    RawAnswer PostJson(const QByteArray &target, const QByteArray &who, const QByteArray &body)
    {
        return Send("POST", target, {who, "Content-Type: application/json"}, body);
    }
    // Takes the token out of the status answer, which ties it to the client named by who. A
    // refused status has no such key, so the result is then empty.
    QByteArray PreviewToken(const QByteArray &who)
    {
        return JsonOf(Send("GET", "/v1/status", {who})).value(QStringLiteral("previewToken")).toString().toLatin1();
    }

    FakeCamera m_camera;
    FakeCardReader m_reader;
    FakeDocuments m_documents;
    FakePrompt m_prompt;
    ServiceParts m_parts;
    ServiceFiles m_files;
    // Declared after the fakes, so it is destroyed before them and does not outlive the objects
    // that m_parts points to.
    std::unique_ptr<WebService> m_service;
    quint16 m_port = 0;
    QByteArray m_token;
};

} // namespace

// Sends a table of complete requests and expects one status and one error code for each. After the
// loop it checks that together they took no photograph, asked the user only once and left no
// connection open.
TEST_F(WebServiceTest, HostileRequestsAreRefusedWithTheirErrorAndChangeNothing)
{
    Start();
    const QByteArray port = QByteArray::number(m_port);
    // The bytes are kept raw so that a row can hold a request that no well-behaved client would
    // send.
    struct Row
    {
        const char *name;
        QByteArray bytes;
        int status;
        const char *error;
    };
    // The rows are built after Start because they contain the real port and token. In the row that
    // announces 536870912 bytes (512 x 1048576) only one byte of the body follows, so the refusal
    // has to come from the header alone. The row that sends the service token to the preview shows
    // that the two kinds of token are not interchangeable.
    const Row rows[] = {
        {"a rebound name as Host", Request(m_port, "GET", "/v1/status", {"Host: evil.example:" + port, Auth()}), 421, "host"},
        {"a Host without the port", Request(m_port, "GET", "/v1/status", {"Host: 127.0.0.1", Auth()}), 421, "host"},
        {"a Host with another port", Request(m_port, "GET", "/v1/status", {"Host: localhost:1", Auth()}), 421, "host"},
        {"an origin that is null", Request(m_port, "GET", "/v1/status", {"Origin: null"}), 403, "origin"},
        {"an origin with a path", Request(m_port, "GET", "/v1/status", {"Origin: https://office.example/x"}), 403, "origin"},
        {"no origin and no token", Request(m_port, "GET", "/v1/status"), 401, "token"},
        {"a wrong token", Request(m_port, "GET", "/v1/status", {"Authorization: Bearer " + QByteArray(64, '0')}), 401, "token"},
        {"the token cut short", Request(m_port, "GET", "/v1/status", {Auth().chopped(1)}), 401, "token"},
        {"the token in the query", Request(m_port, "GET", "/v1/status?token=" + m_token), 401, "token"},
        {"the token as Basic", Request(m_port, "GET", "/v1/status", {"Authorization: Basic " + m_token}), 401, "token"},
        {"a 512 MiB body announced",
         "POST /v1/capture HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n" + Auth() +
             "\r\nContent-Type: application/json\r\nContent-Length: 536870912\r\n\r\n{",
         413, "too-large"},
        {"headers of 20 KB", Request(m_port, "GET", "/v1/status", {Auth(), "X-Pad: " + QByteArray(20000, 'a')}), 431, "headers-too-large"},
        {"a chunked body", Request(m_port, "POST", "/v1/capture", {Auth(), "Transfer-Encoding: chunked"}), 501, "unsupported"},
        {"a simple no-cors POST from a stranger",
         Request(m_port, "POST", "/v1/capture", {OriginHeader(kStranger), "Content-Type: text/plain"}, R"({"inline":true})"), 403, "consent"},
        {"a simple POST from an allowed page",
         Request(m_port, "POST", "/v1/capture", {OriginHeader(kOffice), "Content-Type: text/plain"}, R"({"inline":true})"), 415, "content-type"},
        {"a form POST from an allowed page",
         Request(m_port, "POST", "/v1/capture", {OriginHeader(kOffice), "Content-Type: application/x-www-form-urlencoded"}, "inline=true"), 415, "content-type"},
        {"a capture by GET", Request(m_port, "GET", "/v1/capture", {OriginHeader(kOffice)}), 405, "method"},
        {"a preflight from a stranger",
         Request(m_port, "OPTIONS", "/v1/capture", {OriginHeader(kStranger), "Access-Control-Request-Method: POST"}), 403, "consent"},
        {"malformed JSON", Request(m_port, "POST", "/v1/capture", {Auth(), "Content-Type: application/json"}, "{\"dpi\": "), 400, "json"},
        {"JSON that is no object", Request(m_port, "POST", "/v1/capture", {Auth(), "Content-Type: application/json"}, "[1]"), 400, "json"},
        {"an option of the wrong type", Request(m_port, "POST", "/v1/capture", {Auth(), "Content-Type: application/json"}, R"({"dpi":"high"})"), 400, "options"},
        {"an id that is a path", Request(m_port, "GET", "/v1/pictures/../../etc/passwd", {Auth()}), 404, "not-found"},
        {"an id that is an escaped path", Request(m_port, "GET", "/v1/pictures/..%2F..%2Fetc%2Fpasswd", {Auth()}), 404, "not-found"},
        {"an unknown id", Request(m_port, "GET", "/v1/pictures/0123456789abcdef0123456789abcdef", {Auth()}), 404, "not-found"},
        {"a PDF of unknown ids", Request(m_port, "POST", "/v1/pdf", {Auth(), "Content-Type: application/json"}, R"({"pictures":["../x"]})"), 404, "not-found"},
        {"the scanner from a page", Request(m_port, "GET", "/eSCL/ScannerCapabilities", {OriginHeader(kOffice)}), 403, "origin"},
        {"a scan job from a page",
         Request(m_port, "POST", "/eSCL/ScanJobs", {OriginHeader(kOffice), "Content-Type: text/xml"}, "<scan:ScanSettings/>"), 403, "origin"},
        {"a WebSocket from a stranger",
         Request(m_port, "GET", "/v1/events", {OriginHeader(kStranger), "Upgrade: websocket", "Connection: Upgrade",
                                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==", "Sec-WebSocket-Version: 13"}), 403, "consent"},
        {"a WebSocket without the token",
         Request(m_port, "GET", "/v1/events", {"Upgrade: websocket", "Connection: Upgrade",
                                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==", "Sec-WebSocket-Version: 13"}), 401, "token"},
        {"the preview without a token", Request(m_port, "GET", "/v1/preview.mjpg"), 401, "preview-token"},
        {"the preview with the service token", Request(m_port, "GET", "/v1/preview.jpg?token=" + m_token), 401, "preview-token"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const RawAnswer answer = Exchange(m_port, row.bytes);
        // Stops at a connection that closed without a status line, since the checks below would
        // then compare empty fields.
        ASSERT_TRUE(answer.answered) << answer.raw.left(200).toStdString();
        EXPECT_EQ(answer.status, row.status);
        EXPECT_EQ(answer.Header("Content-Type"), "application/json");
        EXPECT_EQ(answer.Error(), QByteArray(row.error)) << answer.body.toStdString();
        EXPECT_FALSE(JsonOf(answer).value(QStringLiteral("message")).toString().isEmpty());
        EXPECT_TRUE(answer.closed);
        // Refusals carry no CORS permission: only an allowed page may read an answer.
        if (row.status != 415 && row.status != 405) {
            EXPECT_TRUE(answer.Header("Access-Control-Allow-Origin").isEmpty());
        }
        EXPECT_NE(answer.Header("Access-Control-Allow-Origin"), "*");
        // Looks in the raw bytes, so a WebSocket upgrade would be noticed wherever it stood in the
        // answer.
        EXPECT_FALSE(answer.raw.contains("101 Switching"));
    }
    // Several rows name the capture path, and this shows that none of them got as far as the
    // camera.
    EXPECT_EQ(m_camera.captures, 0);
    // Three rows carry the stranger's origin. The prompt holds its question unanswered, so the
    // second and third must find it still open and not ask again.
    EXPECT_EQ(m_prompt.askedOrigins, QStringList{QString::fromLatin1(kStranger)}); // asked once
    // And the service keeps serving.
    EXPECT_EQ(Send("GET", "/v1/status", {Auth()}).status, 200);
    EXPECT_EQ(m_service->OpenConnections(), 0);
}

// Follows one picture through its whole life: preflight, status, capture, download, text,
// barcodes, PDF and deletion, all as one page, with other clients trying to reach it in between.
TEST_F(WebServiceTest, AnAllowedPageTakesAPhotographAndWorksWithIt)
{
    Start();
    const QByteArray who = OriginHeader(kOffice);

    // What a browser sends before a cross-origin POST with a JSON body, including the question
    // whether a page may reach a private network address.
    const RawAnswer preflight = Send("OPTIONS", "/v1/capture", {who, "Access-Control-Request-Method: POST",
                                                                "Access-Control-Request-Headers: content-type",
                                                                "Access-Control-Request-Private-Network: true"});
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(preflight.Header("Access-Control-Allow-Origin"), kOffice);
    // The permission names one origin, so the answer differs by origin and a cache has to keep
    // such answers apart.
    EXPECT_EQ(preflight.Header("Vary"), "Origin");
    EXPECT_TRUE(preflight.Header("Access-Control-Allow-Methods").contains("POST"));
    EXPECT_EQ(preflight.Header("Access-Control-Allow-Private-Network"), "true");
    // HTTP allows no Content-Length in a 204 answer, so the header must be absent and not merely
    // zero.
    EXPECT_TRUE(preflight.Header("Content-Length").isEmpty());
    EXPECT_TRUE(preflight.body.isEmpty());

    const RawAnswer status = Send("GET", "/v1/status", {who});
    ASSERT_EQ(status.status, 200);
    EXPECT_EQ(status.Header("Access-Control-Allow-Origin"), kOffice);
    const QJsonObject statusJson = JsonOf(status);
    EXPECT_EQ(statusJson.value(QStringLiteral("origin")).toString().toLatin1(), kOffice);
    EXPECT_TRUE(statusJson.value(QStringLiteral("camera")).toObject().value(QStringLiteral("present")).toBool());
    EXPECT_FALSE(statusJson.value(QStringLiteral("camera")).toObject().value(QStringLiteral("busy")).toBool());
    EXPECT_TRUE(statusJson.value(QStringLiteral("cardReader")).toObject().value(QStringLiteral("present")).toBool());
    EXPECT_EQ(statusJson.value(QStringLiteral("previewToken")).toString().size(), 32);
    EXPECT_TRUE(statusJson.value(QStringLiteral("may")).toArray().contains(QStringLiteral("capture")));

    const RawAnswer capture = PostJson("/v1/capture", who, R"({"format":"png","dpi":300,"colour":"grey","crop":true,"inline":true})");
    ASSERT_EQ(capture.status, 200) << capture.body.toStdString();
    EXPECT_EQ(capture.Header("Access-Control-Allow-Origin"), kOffice);
    // The fake keeps the options of the last photograph, which shows that the JSON values passed
    // through the service to the camera.
    EXPECT_EQ(m_camera.lastOptions.format, "png");
    EXPECT_EQ(m_camera.lastOptions.dpi, 300);
    EXPECT_EQ(m_camera.lastOptions.colour, CaptureOptions::Colour::Grey);
    EXPECT_TRUE(m_camera.lastOptions.crop);
    const QJsonObject picture = JsonOf(capture).value(QStringLiteral("pictures")).toArray().first().toObject();
    // PictureFor is asked again with the same options and number 1, for the first photograph, so
    // the expected bytes come from the fake and not from the answer being tested.
    const QByteArray expected = FakeCamera::PictureFor(m_camera.lastOptions, 1).bytes;
    const QByteArray id = picture.value(QStringLiteral("id")).toString().toLatin1();
    EXPECT_EQ(picture.value(QStringLiteral("type")).toString(), QStringLiteral("image/png"));
    EXPECT_EQ(picture.value(QStringLiteral("bytes")).toInt(), expected.size());
    EXPECT_EQ(QByteArray::fromBase64(picture.value(QStringLiteral("data")).toString().toLatin1()), expected);

    const RawAnswer file = Send("GET", "/v1/pictures/" + id, {who});
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.Header("Content-Type"), "image/png");
    EXPECT_EQ(file.body, expected);
    // Another page, even an allowed one, does not see it.
    EXPECT_EQ(Send("GET", "/v1/pictures/" + id, {OriginHeader(kOther)}).status, 404);
    EXPECT_EQ(Send("GET", "/v1/pictures/" + id, {Auth()}).status, 404);

    const RawAnswer text = PostJson("/v1/pictures/" + id + "/text", who, "{}");
    EXPECT_EQ(text.status, 200);
    EXPECT_EQ(JsonOf(text).value(QStringLiteral("text")).toString(), QStringLiteral("text of ") + QString::fromLatin1(expected));
    const RawAnswer barcodes = PostJson("/v1/pictures/" + id + "/barcodes", who, "{}");
    EXPECT_EQ(JsonOf(barcodes).value(QStringLiteral("barcodes")).toArray().first().toObject().value(QStringLiteral("type")).toString(),
              QStringLiteral("EAN-13"));
    // The pieces join into a list that names the same id twice. The fake writes the number of
    // pictures into its result, so the 2 below shows that a repeated id is kept as a second page.
    const RawAnswer pdf = PostJson("/v1/pdf", who, R"({"pictures":[")" + id + R"(",")" + id + R"("],"searchable":true})");
    EXPECT_EQ(pdf.status, 200);
    EXPECT_EQ(pdf.Header("Content-Type"), "application/pdf");
    EXPECT_EQ(pdf.body, "%PDF-1.7 pages 2");

    EXPECT_EQ(Send("DELETE", "/v1/pictures/" + id, {who}).status, 200);
    EXPECT_EQ(Send("GET", "/v1/pictures/" + id, {who}).status, 404);
    // A second deletion finds nothing and gets 404, so the first 200 really meant that something
    // was removed.
    EXPECT_EQ(Send("DELETE", "/v1/pictures/" + id, {who}).status, 404);

    // The log says who did what, never the data.
    const QByteArray log = ReadFile(m_files.auditLogPath);
    EXPECT_TRUE(log.contains(kOffice + "\tcapture\tok"));
    EXPECT_TRUE(log.contains(kOffice + "\tpdf\tok"));
    EXPECT_FALSE(log.contains(expected));
    EXPECT_FALSE(log.contains(id));
}

// The same service seen by a program that has the token and sends no Origin: plain requests, both
// loopback families, and events over a WebSocket.
TEST_F(WebServiceTest, ALocalProgramWithTheTokenIsServedWithoutCors)
{
    Start();
    const RawAnswer status = Send("GET", "/v1/status", {Auth()});
    ASSERT_EQ(status.status, 200);
    // A missing key would be undefined and not null in Qt's JSON, so this also requires that the
    // origin key is present.
    EXPECT_TRUE(JsonOf(status).value(QStringLiteral("origin")).isNull());
    EXPECT_TRUE(status.Header("Access-Control-Allow-Origin").isEmpty());
    const RawAnswer capture = PostJson("/v1/capture", Auth(), "{}");
    ASSERT_EQ(capture.status, 200);
    const QByteArray id = JsonOf(capture).value(QStringLiteral("pictures")).toArray().first().toObject().value(QStringLiteral("id")).toString().toLatin1();
    // The request did not set inline, so the picture's data must be left out and only its id
    // returned.
    EXPECT_FALSE(JsonOf(capture).value(QStringLiteral("pictures")).toArray().first().toObject().contains(QStringLiteral("data")));
    // An empty JSON object has to lead to the same options as a default CaptureOptions, or these
    // bytes would differ.
    EXPECT_EQ(Send("GET", "/v1/pictures/" + id, {Auth()}).body, FakeCamera::PictureFor(CaptureOptions{}, 1).bytes);
    // The same service through "localhost" and, where the machine has it, on [::1].
    EXPECT_EQ(Send("GET", "/v1/status", {Auth(), "Host: localhost:" + QByteArray::number(m_port)}).status, 200);
    // The probe only finds out whether the machine has IPv6 loopback; its own port is not used.
    // Without IPv6 the check is skipped and does not fail.
    QTcpServer probe;
    if (probe.listen(QHostAddress::LocalHostIPv6, 0)) {
        // The Host header must name the address that is really used, brackets included, in place
        // of the default that Request would add.
        const QByteArray request = Request(m_port, "GET", "/v1/status", {Auth(), "Host: [::1]:" + QByteArray::number(m_port)});
        EXPECT_EQ(Exchange(m_port, request, 5000, QHostAddress::LocalHostIPv6).status, 200);
    }

    // Events for a local program: the token in the handshake.
    QWebSocket events;
    QNetworkRequest handshake(QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/events").arg(m_port)));
    handshake.setRawHeader("Authorization", "Bearer " + m_token);
    QStringList messages;
    // Connected before the socket is opened, so no early message can be missed.
    QObject::connect(&events, &QWebSocket::textMessageReceived, [&](const QString &m) { messages << m; });
    events.open(handshake);
    ASSERT_TRUE(WaitFor([&] { return events.state() == QAbstractSocket::ConnectedState; }));
    // Sent only once the client is connected, because an event goes to those listening at that
    // moment and is not kept for later ones.
    emit m_camera.automaticCaptureFired();
    ASSERT_TRUE(WaitFor([&] { return !messages.isEmpty(); }));
    EXPECT_TRUE(messages.first().contains(QLatin1String("automatic-capture")));
    EXPECT_EQ(Send("GET", "/v1/tervio.js", {Auth()}).Header("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_TRUE(Send("GET", "/v1/tervio.js", {OriginHeader(kOffice)}).body.contains("export class Tervio"));
}

// Covers the three decisions in turn. The prompt first holds its question, then answers at once,
// and a second Start shows which decisions last beyond a run.
TEST_F(WebServiceTest, AnUnknownPageWaitsForTheUserWhoIsAskedOnce)
{
    Start();
    const QByteArray who = OriginHeader(kStranger);
    // The prompt has no answer set, so the question stays open and each of the three requests is
    // told that consent is pending.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Send("GET", "/v1/status", {who}).Error(), "consent");
    ASSERT_EQ(m_prompt.askedOrigins, QStringList{QString::fromLatin1(kStranger)});
    ASSERT_EQ(m_prompt.heldOrigins.size(), 1);

    // Plays the user's click by calling the held completion; the next request from that page then
    // goes through without a new question.
    m_prompt.heldOrigins.takeFirst()(OriginDecision::AllowOnce);
    const RawAnswer status = Send("GET", "/v1/status", {who});
    EXPECT_EQ(status.status, 200);
    EXPECT_EQ(status.Header("Access-Control-Allow-Origin"), kStranger);
    EXPECT_TRUE(ReadFile(m_files.auditLogPath).contains(kStranger + "\tconsent\tallowed once"));

    // A refused page stays refused, and the user is not asked again.
    const QByteArray refused = "https://refused.example";
    m_prompt.originAnswer = OriginDecision::Refuse;
    // The prompt answers during this very request, yet the request itself still gets consent; only
    // the following one sees the decision.
    EXPECT_EQ(Send("GET", "/v1/status", {OriginHeader(refused)}).Error(), "consent");
    EXPECT_EQ(Send("GET", "/v1/status", {OriginHeader(refused)}).Error(), "refused");
    EXPECT_EQ(PostJson("/v1/capture", OriginHeader(refused), "{}").Error(), "refused");
    // One question for the stranger and one for the refused page: the two later requests from the
    // refused page added none.
    EXPECT_EQ(m_prompt.askedOrigins.size(), 2);
    EXPECT_EQ(m_camera.captures, 0);

    // Always: kept for the next run of the program.
    const QByteArray always = "https://always.example";
    m_prompt.originAnswer = OriginDecision::AllowAlways;
    EXPECT_EQ(Send("GET", "/v1/status", {OriginHeader(always)}).Error(), "consent");
    // Builds a new service on the same files, so only the saved origins can carry a decision over.
    Start();
    EXPECT_EQ(Send("GET", "/v1/status", {OriginHeader(always)}).status, 200);
    EXPECT_EQ(Send("GET", "/v1/status", {who}).Error(), "consent"); // once was for that run only
}

// Goes through the preview from a single frame to four parallel streams, then takes the consent
// away while a preview token is still held.
TEST_F(WebServiceTest, ThePreviewGoesToTheOriginOfItsTokenAndEveryViewerGetsTheSameFrames)
{
    Start();
    // Issued to the office page, so the refusal of the other page below is about the owner of the
    // token, as both pages are allowed.
    const QByteArray token = PreviewToken(OriginHeader(kOffice));
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(Send("GET", "/v1/preview.jpg?token=" + token, {OriginHeader(kOther)}).Error(), "preview-token");
    EXPECT_EQ(Send("GET", "/v1/preview.jpg?token=" + token + "x").Error(), "preview-token");

    // One frame for an <img>, which sends no Origin: it waits for the camera's next frame.
    QTcpSocket single;
    single.connectToHost(QHostAddress::LocalHost, m_port);
    // Qt keeps what is written before the connection is up and sends it afterwards, so no wait is
    // needed here.
    single.write(Request(m_port, "GET", "/v1/preview.jpg?token=" + token));
    // Without this wait the frame could be sent before the viewer is registered, and the request
    // would go on waiting for one that never comes.
    ASSERT_TRUE(WaitFor([&] { return m_camera.previewWanted; }));
    m_camera.SendFrame("JPEG-1");
    QByteArray singleBytes;
    ASSERT_TRUE(WaitFor([&] {
        // Bytes are collected on every round because the answer may arrive in pieces; the closed
        // connection marks its end.
        singleBytes += single.readAll();
        return single.state() == QAbstractSocket::UnconnectedState;
    }));
    // Takes whatever was still unread when the connection closed, or the end of the body could be
    // missing.
    const RawAnswer frame = ParseAnswer(singleBytes + single.readAll(), true);
    EXPECT_EQ(frame.status, 200);
    EXPECT_EQ(frame.Header("Content-Type"), "image/jpeg");
    EXPECT_EQ(frame.body, "JPEG-1");

    // Streams, up to four.
    QList<std::shared_ptr<QTcpSocket>> streams;
    // Shared pointers hold the sockets because a QTcpSocket cannot be copied into a list, and
    // emptying the list later closes them.
    for (int i = 0; i < 4; ++i) {
        auto socket = std::make_shared<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, m_port);
        socket->write(Request(m_port, "GET", "/v1/preview.mjpg?token=" + token));
        streams << socket;
    }
    // Four streams share one token, and the list must still name the origin only once.
    ASSERT_TRUE(WaitFor([&] { return m_service->OriginsUsingCamera() == QStringList{QString::fromLatin1(kOffice)}; }));
    // Every stream must have its head before frames are sent, or a late one would miss the first.
    // Peeking leaves the bytes in the socket for the reads below.
    ASSERT_TRUE(WaitFor([&] {
        for (const auto &s : streams)
            if (!s->peek(4096).contains("multipart/x-mixed-replace; boundary=tervioframe"))
                return false;
        return true;
    }));
    // The four open streams fill the allowance, so this one is answered and closed at once, which
    // is what lets Send return.
    const RawAnswer fifth = Send("GET", "/v1/preview.mjpg?token=" + token);
    EXPECT_EQ(fifth.status, 503);
    EXPECT_EQ(fifth.Error(), "busy");

    m_camera.SendFrame("JPEG-2");
    m_camera.SendFrame("JPEG-3");
    // One buffer per stream, because a frame may be split over several reads.
    QList<QByteArray> received(streams.size());
    ASSERT_TRUE(WaitFor([&] {
        bool all = true;
        for (qsizetype i = 0; i < streams.size(); ++i) {
            received[i] += streams[i]->readAll();
            all = all && received[i].contains("JPEG-3");
        }
        return all;
    }));
    for (const QByteArray &bytes : received) {
        // The length 6 is that of JPEG-2, and the line break after the data belongs to the framing
        // and is not counted. The search covers a whole part from boundary to end.
        EXPECT_TRUE(bytes.contains("--tervioframe\r\nContent-Type: image/jpeg\r\nContent-Length: 6\r\n\r\nJPEG-2\r\n"));
        EXPECT_TRUE(bytes.contains("JPEG-3"));
    }
    EXPECT_TRUE(ReadFile(m_files.auditLogPath).contains(kOffice + "\tpreview\tstarted"));

    // Dropping the last references destroys the sockets, and the service must then count no page
    // as using the camera.
    streams.clear();
    ASSERT_TRUE(WaitFor([&] { return m_service->OriginsUsingCamera().isEmpty(); }));

    // A site the user removes loses the preview even with a token it still holds.
    m_prompt.originAnswer = OriginDecision::AllowAlways;
    // The first request only triggers the question, which the prompt answers with always, so the
    // token request after it already succeeds.
    EXPECT_EQ(Send("GET", "/v1/status", {OriginHeader(kStranger)}).Error(), "consent");
    const QByteArray strangerToken = PreviewToken(OriginHeader(kStranger));
    ASSERT_FALSE(strangerToken.isEmpty());
    m_service->Consent().RemoveSaved(QString::fromLatin1(kStranger));
    // The error is refused and not preview-token: the token is still recognised, but the page
    // behind it no longer has consent.
    EXPECT_EQ(Send("GET", "/v1/preview.jpg?token=" + strangerToken).Error(), "refused");
}

// Puts a viewer that stops reading beside one that keeps up, and sends large frames until the
// service drops the first.
TEST_F(WebServiceTest, AViewerThatReadsNothingNeitherSlowsTheOthersNorStaysForever)
{
    ServiceLimits limits;
    // Short, so that the drop comes well within the 20 seconds the loop below allows.
    limits.stalledWriteTimeoutMs = 300;
    Start(limits);
    const QByteArray token = PreviewToken(Auth());

    QTcpSocket stalled;
    // Once Qt holds its one byte it stops reading, the system's buffers fill up, and the service's
    // writes to this viewer no longer advance.
    stalled.setReadBufferSize(1); // takes almost nothing from the kernel
    stalled.connectToHost(QHostAddress::LocalHost, m_port);
    stalled.write(Request(m_port, "GET", "/v1/preview.mjpg?token=" + token));
    QTcpSocket reader;
    reader.connectToHost(QHostAddress::LocalHost, m_port);
    reader.write(Request(m_port, "GET", "/v1/preview.mjpg?token=" + token));
    // Both viewers must be counted first, as the loop below takes a count of one to mean that the
    // stalled viewer was dropped.
    ASSERT_TRUE(WaitFor([&] { return m_service->OpenConnections() == 2 && m_camera.previewWanted; }));
    ASSERT_TRUE(WaitFor([&] { return reader.bytesAvailable() > 0; }));

    // Frames of a megabyte until the stalled viewer's buffers are full and it is dropped;
    // the reading viewer gets the newest frame every time.
    qint64 read = 0;
    int frames = 0;
    QByteArray tail;
    // Each round sends one frame and waits until the reader has it, so the number of rounds
    // depends on how much the buffers of the stalled viewer can take.
    const bool dropped = WaitFor([&] {
        // A megabyte of filler followed by a six-digit number; the seventh frame ends in 000007,
        // which tells it apart from the others.
        const QByteArray frame = QByteArray(1 << 20, 'f') + QByteArray::number(++frames).rightJustified(6, '0');
        m_camera.SendFrame(frame);
        const bool got = WaitFor([&] {
            const QByteArray bytes = reader.readAll();
            read += bytes.size();
            // Keeping the last 64 bytes across reads finds the end mark even when it is split
            // between two of them, without storing megabytes.
            tail = (tail + bytes).right(64);
            return tail.endsWith(frame.right(6) + "\r\n");
        }, 5000);
        EXPECT_TRUE(got) << "frame " << frames;
        return m_service->OpenConnections() == 1;
    }, 20000);
    EXPECT_TRUE(dropped);
    // Shifting by 20 multiplies by a megabyte: after 12 frames the reader must have received at
    // least 12582912 bytes, so no frame was skipped for it.
    EXPECT_GE(read, qint64(frames) << 20);
    EXPECT_EQ(reader.state(), QAbstractSocket::ConnectedState);
}

// Fills every connection slot with silent clients, sees the next one turned away, and then checks
// that the deadlines free the slots again.
TEST_F(WebServiceTest, ConnectionsBeyondTheLimitAreAnsweredBusyAndSlowRequestsDropped)
{
    ServiceLimits limits;
    // Both times are cut down so that the silent and the slow clients run into them during the
    // test.
    limits.requestTimeoutMs = 1500;
    limits.idleTimeoutMs = 1000;
    Start(limits);
    QList<std::shared_ptr<QTcpSocket>> idle;
    // The sockets connect and send nothing, so each takes a slot without ever making a request.
    for (int i = 0; i < limits.maxConnections; ++i) {
        auto socket = std::make_shared<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, m_port);
        idle << socket;
    }
    // The default limit is expected to be 32. All of them must be counted before the extra client
    // comes, or it would still find a free slot.
    ASSERT_TRUE(WaitFor([&] { return m_service->OpenConnections() == 32; }));
    const RawAnswer extra = Send("GET", "/v1/status", {Auth()});
    EXPECT_EQ(extra.status, 503) << extra.raw.toStdString() << " closed " << extra.closed;
    EXPECT_EQ(extra.Error(), "too-many-connections");
    // The silent ones time out with 408 and the service serves again.
    ASSERT_TRUE(WaitFor([&] { return m_service->OpenConnections() == 0; }));
    // The client's socket still holds the answer that came before the close, so the 408 can be
    // read afterwards.
    EXPECT_TRUE(ParseAnswer(idle.first()->readAll(), true).status == 408);
    EXPECT_EQ(Send("GET", "/v1/status", {Auth()}).status, 200);

    // A head that trickles in a byte at a time never completes within the deadline.
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, m_port);
    const QByteArray head = Request(m_port, "GET", "/v1/status", {Auth()});
    int sent = 0;
    const bool dropped = WaitFor([&] {
        // The last byte is held back, so the blank line that ends the head is never complete,
        // however long this runs.
        if (sent < head.size() - 1)
            slow.write(head.mid(sent++, 1));
        // A byte about every 20 ms keeps the connection well inside the idle limit of 1000 ms, so
        // it is the 1500 ms for the whole request that has to end it.
        QThread::msleep(20);
        return slow.state() == QAbstractSocket::UnconnectedState;
    }, 5000);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(ParseAnswer(slow.readAll(), true).status, 408);
}

// Looks for anything left over after heavy use: open descriptors, connections and old pictures.
TEST_F(WebServiceTest, ThirtyTwoClientsAtOnceAndAThousandCapturesLeaveNothingBehind)
{
    Start();
    // Counts the entries under /proc/self/fd, which exists on Linux. Clients and service share the
    // process, so the number covers both ends of each connection.
    const auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(); };
    // Taken after Start, so the listening socket belongs to the baseline.
    const qsizetype filesBefore = openFiles();

    // 32 clients whose requests are all in before the first is answered.
    QList<std::shared_ptr<QTcpSocket>> clients;
    // Exactly as many clients as there are connection slots, so every one of them must get 200 and
    // none the busy answer.
    for (int i = 0; i < 32; ++i) {
        auto socket = std::make_shared<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, m_port);
        socket->write(Request(m_port, "GET", "/v1/status", {Auth()}));
        clients << socket;
    }
    QList<QByteArray> answers(clients.size());
    // Reads from all clients on each round, so that none waits for another to finish, and is done
    // when every connection has closed.
    ASSERT_TRUE(WaitFor([&] {
        bool all = true;
        for (qsizetype i = 0; i < clients.size(); ++i) {
            answers[i] += clients[i]->readAll();
            all = all && clients[i]->state() == QAbstractSocket::UnconnectedState;
        }
        return all;
    }, 20000));
    for (qsizetype i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ParseAnswer(answers[i] + clients[i]->readAll(), true).status, 200);
    }
    clients.clear();
    // The service lets a connection go once it has drained what its client still sent
    // (up to a second): until then the 32 still count against the limit.
    ASSERT_TRUE(WaitFor([&] { return m_service->OpenConnections() == 0; }));

    // A thousand photographs in a row: each answered, the oldest pictures let go.
    QByteArray firstId;
    QByteArray lastId;
    for (int i = 0; i < 1000; ++i) {
        const RawAnswer capture = PostJson("/v1/capture", Auth(), "{}");
        ASSERT_EQ(capture.status, 200) << "capture " << i;
        lastId = JsonOf(capture).value(QStringLiteral("pictures")).toArray().first().toObject().value(QStringLiteral("id")).toString().toLatin1();
        if (i == 0)
            firstId = lastId;
    }
    EXPECT_EQ(m_camera.captures, 1000);
    // The client's allowance has pushed out the first picture long before the thousandth, while
    // the newest must still be there.
    EXPECT_EQ(Send("GET", "/v1/pictures/" + firstId, {Auth()}).status, 404);
    EXPECT_EQ(Send("GET", "/v1/pictures/" + lastId, {Auth()}).status, 200);
    // Closing may lag behind the last answer, so the counts are awaited and not checked once.
    // Fewer descriptors than at the start are accepted as well.
    ASSERT_TRUE(WaitFor([&] { return m_service->OpenConnections() == 0 && openFiles() <= filesBefore; }));
}

namespace {

// A camera that finishes its photographs on a worker thread of its own, as a capture
// session may, calling the completion from there.
class WorkerCamera : public FakeCamera
{
public:
    // A std::thread destroyed while still joinable ends the program, so every worker is joined
    // before the vector goes.
    ~WorkerCamera() override
    {
        for (std::thread &worker : workers)
            worker.join();
    }
    void TakePhotograph(const CaptureOptions &options, CaptureDone done) override
    {
        // Counted in the caller's thread before a worker starts, so the counter is not touched
        // from two threads.
        ++captures;
        if (holdCaptures) {
            held << done;
            return;
        }
        // Completion and options are captured by value, because the references passed in may be
        // gone by the time the worker runs.
        workers.emplace_back([done, options] {
            CaptureOutcome outcome;
            outcome.ok = true;
            outcome.pictures << FakeCamera::PictureFor(options, 1);
            done(outcome);
        });
    }
    // Calls the held completions from a worker thread, now.
    void CompleteFromWorker()
    {
        // The exchange empties held first and gives the list to the thread, so each completion is
        // called once and the two threads do not share it.
        std::thread worker([held = std::exchange(held, {})] {
            for (const auto &done : held)
                done(CaptureOutcome{});
        });
        // Joining here means that all held completions have returned when the method does.
        worker.join();
    }
    std::vector<std::thread> workers;
};

} // namespace

// The first half delivers a photograph from a worker thread; the second destroys the service while
// a completion is still out and then calls it.
TEST_F(WebServiceTest, CompletionsMayComeFromAnyThreadAndAfterTheServiceIsGone)
{
    WorkerCamera camera;
    // Swapped before Start, because the service is given its parts when it is constructed.
    m_parts.camera = &camera;
    Start();
    const RawAnswer capture = PostJson("/v1/capture", Auth(), R"({"inline":true})");
    ASSERT_EQ(capture.status, 200);
    EXPECT_EQ(QByteArray::fromBase64(JsonOf(capture).value(QStringLiteral("pictures")).toArray().first().toObject()
                                         .value(QStringLiteral("data")).toString().toLatin1()),
              FakeCamera::PictureFor(CaptureOptions{}, 1).bytes);

    // A photograph still being taken when the service ends is dropped, wherever it comes from.
    camera.holdCaptures = true;
    QTcpSocket waiting;
    waiting.connectToHost(QHostAddress::LocalHost, m_port);
    waiting.write(Request(m_port, "POST", "/v1/capture", {Auth(), "Content-Type: application/json"}, "{}"));
    // Makes sure the request has reached the camera, or the service would end with nothing
    // outstanding and the test would show nothing.
    ASSERT_TRUE(WaitFor([&] { return camera.held.size() == 1; }));
    m_service.reset();
    // The completion now runs after the service has been destroyed, so it must not reach into it.
    camera.CompleteFromWorker();
    // Lets through whatever the completion may have posted to this thread, so that a late delivery
    // would show up here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(WaitFor([&] { return waiting.state() == QAbstractSocket::UnconnectedState; }));
    // The local camera ends with this test body while the fixture lives on, so m_parts is set back
    // to the fixture's own camera.
    m_parts.camera = &m_camera;
}

// Measures the memory of the whole process while a client pushes a huge body, and limits both its
// growth and how much the client gets rid of.
TEST_F(WebServiceTest, AnEndlessBodyIsRefusedWithoutBeingBuffered)
{
    Start();
    // Takes the number from the VmRSS line, given in kB: 12345 kB becomes 12641280 bytes. Without
    // such a line the result is 0.
    const auto residentBytes = [] {
        const QList<QByteArray> lines = ReadFile(QStringLiteral("/proc/self/status")).split('\n');
        for (const QByteArray &line : lines)
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        return qint64(0);
    };
    const qint64 before = residentBytes();

    // 512 MiB announced and sent as fast as the service takes it.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, m_port);
    // The loop below takes every other state as being cut off, so it may only begin once the
    // connection is up.
    ASSERT_TRUE(WaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    client.write("POST /v1/capture HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) + "\r\n" + Auth()
                 + "\r\nContent-Type: application/json\r\nContent-Length: 536870912\r\n\r\n");
    const QByteArray chunk(1 << 20, ' ');
    qint64 sent = 0;
    QByteArray answer;
    const bool cutOff = WaitFor([&] {
        answer += client.readAll();
        if (client.state() != QAbstractSocket::ConnectedState)
            return true;
        // Adds a chunk only when less than one is waiting in the client's own buffer. The client
        // lives in the measured process, so an unlimited queue would spoil the memory figure.
        if (client.bytesToWrite() < chunk.size() && sent < (qint64(512) << 20)) {
            client.write(chunk);
            sent += chunk.size();
        }
        return false;
    }, 20000);
    answer += client.readAll();
    EXPECT_TRUE(cutOff);
    // Of the 512 MiB announced, less than 64 may have been handed to the socket when the
    // connection ends, so the service did not simply read on.
    EXPECT_LT(sent, qint64(64) << 20);
    // The answer arrives unless the reset overtakes it; either way nothing was taken in.
    if (!answer.isEmpty()) {
        EXPECT_EQ(ParseAnswer(answer, true).status, 413);
    }
    // Growth under 32 MiB leaves room for the buffers of both ends but not for a body that is
    // being kept.
    EXPECT_LT(residentBytes() - before, qint64(32) << 20);
    EXPECT_EQ(m_camera.captures, 0);
    EXPECT_EQ(Send("GET", "/v1/status", {Auth()}).status, 200);
}

// Opens one socket as an allowed page and one as a stranger, then fires two signals and checks who
// is connected and what arrives.
TEST_F(WebServiceTest, EventsReachAllowedWebSocketsOnly)
{
    Start();
    // The constructor's argument is the origin that the handshake will carry.
    QWebSocket socket(QString::fromLatin1(kOffice));
    QStringList messages;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString &m) { messages << m; });
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/events").arg(m_port)));
    ASSERT_TRUE(WaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }));

    QWebSocket stranger(QString::fromLatin1(kStranger));
    // The final state alone could hide a connection that was made and closed again; the flag would
    // keep it.
    bool strangerConnected = false;
    QObject::connect(&stranger, &QWebSocket::connected, [&] { strangerConnected = true; });
    stranger.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/events").arg(m_port)));
    ASSERT_TRUE(WaitFor([&] { return stranger.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_FALSE(strangerConnected);

    // The two signals are raised one after the other, and the messages are expected in the same
    // order.
    m_camera.SetBusy(true);
    emit m_reader.cardLaid();
    ASSERT_TRUE(WaitFor([&] { return messages.size() == 2; }));
    // Compares the whole object, so an additional key in the message would fail as well.
    EXPECT_EQ(QJsonDocument::fromJson(messages[0].toUtf8()).object(),
              (QJsonObject{{QStringLiteral("event"), QStringLiteral("busy")}, {QStringLiteral("busy"), true}}));
    EXPECT_EQ(QJsonDocument::fromJson(messages[1].toUtf8()).object().value(QStringLiteral("event")).toString(), QStringLiteral("card"));
    EXPECT_EQ(m_service->OpenConnections(), 1);
    socket.close();
    ASSERT_TRUE(WaitFor([&] { return m_service->OpenConnections() == 0; }));
}

// Goes through the ways a capture can be turned down, then shows that card reading asks the user
// again even for an allowed page.
TEST_F(WebServiceTest, BusyCameraAndCardReadingNeedTheUserEveryTime)
{
    Start();
    m_camera.busy = true;
    EXPECT_EQ(PostJson("/v1/capture", Auth(), "{}").Error(), "busy");
    EXPECT_EQ(PostJson("/v1/capture", Auth(), "{}").status, 409);
    m_camera.busy = false;
    // Here the camera says it is free but the photograph itself comes back busy, as when the
    // capture window starts one in between. The client must see the same 409.
    m_camera.answer = CaptureOutcome{false, ServiceFailure{QStringLiteral("busy"), QStringLiteral("The capture window is taking one.")}, {}};
    EXPECT_EQ(PostJson("/v1/capture", Auth(), "{}").status, 409);
    // The prepared busy outcome is still set, so the different error shows that presence is
    // checked before a photograph is asked for.
    m_camera.present = false;
    EXPECT_EQ(PostJson("/v1/capture", Auth(), "{}").Error(), "no-camera");

    m_prompt.cardAnswer = false;
    const RawAnswer refused = PostJson("/v1/idcard/read", OriginHeader(kOffice), "{}");
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.Error(), "refused");
    // The refusal must come before the reader is used, not after the card has been read.
    EXPECT_EQ(m_reader.reads, 0);
    m_prompt.cardAnswer = true;
    const RawAnswer card = PostJson("/v1/idcard/read", OriginHeader(kOffice), "{}");
    ASSERT_EQ(card.status, 200);
    EXPECT_EQ(JsonOf(card).value(QStringLiteral("fields")).toArray().size(), 2);
    EXPECT_EQ(QByteArray::fromBase64(JsonOf(card).value(QStringLiteral("photo")).toString().toLatin1()), "photo");
    // Two entries for the same page: the first answer was not remembered for the second request.
    EXPECT_EQ(m_prompt.askedCards, (QStringList{QString::fromLatin1(kOffice), QString::fromLatin1(kOffice)}));
    EXPECT_FALSE(ReadFile(m_files.auditLogPath).contains("110101199001011234"));
}

// Walks through scan jobs in the order a scanning program uses: capabilities, job, page, deletion.
// Busy, refused, PDF and forgotten jobs follow.
TEST_F(WebServiceTest, ScannerSequenceAsSaneAirscanDrivesIt)
{
    Start();
    // Holding the photograph keeps the first job in progress until Complete is called, which gives
    // time to look at the busy state.
    m_camera.holdCaptures = true;
    const RawAnswer capabilities = Send("GET", "/eSCL/ScannerCapabilities");
    EXPECT_EQ(capabilities.status, 200);
    EXPECT_EQ(capabilities.Header("Content-Type"), "text/xml");
    // The width of 2480 is the one the fake camera reports for its field in 300ths of an inch.
    EXPECT_TRUE(capabilities.body.contains("<scan:MaxWidth>2480</scan:MaxWidth>"));
    EXPECT_TRUE(Send("GET", "/eSCL/ScannerStatus").body.contains("<pwg:State>Idle</pwg:State>"));

    const QByteArray settings = "<?xml version=\"1.0\"?><scan:ScanSettings xmlns:scan=\"http://schemas.hp.com/imaging/escl/2011/05/03\" "
                                "xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\"><pwg:InputSource>Platen</pwg:InputSource>"
                                "<scan:ColorMode>RGB24</scan:ColorMode><scan:DocumentFormatExt>image/png</scan:DocumentFormatExt>"
                                "<scan:XResolution>150</scan:XResolution><scan:YResolution>150</scan:YResolution></scan:ScanSettings>";
    const RawAnswer created = Send("POST", "/eSCL/ScanJobs", {"Content-Type: text/xml"}, settings);
    ASSERT_EQ(created.status, 201);
    const QByteArray location = created.Header("Location");
    const QByteArray prefix = "http://127.0.0.1:" + QByteArray::number(m_port) + "/eSCL/ScanJobs/";
    ASSERT_TRUE(location.startsWith(prefix)) << location.toStdString();
    // Cuts the address down to its path. With a five-digit port the prefix has 37 characters, and
    // going back the 15 of the path part leaves the text from position 22 on, which begins with
    // /eSCL/ScanJobs/.
    const QByteArray job = location.mid(prefix.size() - int(strlen("/eSCL/ScanJobs/")));
    EXPECT_EQ(m_camera.lastOptions.dpi, 150);
    EXPECT_EQ(m_camera.lastOptions.format, "png");

    // While the photograph is being taken: a second job and the web capture are busy.
    const RawAnswer second = Send("POST", "/eSCL/ScanJobs", {"Content-Type: application/x-www-form-urlencoded"}, settings);
    EXPECT_EQ(second.status, 503);
    // The 503 has to tell the client when to try again, so that it waits for the running job and
    // does not give up.
    EXPECT_FALSE(second.Header("Retry-After").isEmpty());
    EXPECT_TRUE(Send("GET", "/eSCL/ScannerStatus").body.contains("<pwg:State>Processing</pwg:State>"));

    // NextDocument waits for the page.
    QTcpSocket next;
    next.connectToHost(QHostAddress::LocalHost, m_port);
    next.write(Request(m_port, "GET", job + "/NextDocument"));
    QByteArray nextBytes;
    // Expects silence for 200 ms: the request is held open while the photograph is out. Bytes are
    // still collected, so an early answer would fail here and not be lost.
    EXPECT_FALSE(WaitFor([&] { nextBytes += next.readAll(); return !nextBytes.isEmpty(); }, 200));
    m_camera.Complete();
    ASSERT_TRUE(WaitFor([&] { nextBytes += next.readAll(); return next.state() == QAbstractSocket::UnconnectedState; }));
    nextBytes += next.readAll();
    const RawAnswer page = ParseAnswer(nextBytes, true);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("Content-Type"), "image/png");
    EXPECT_EQ(page.body, FakeCamera::PictureFor(m_camera.lastOptions, 1).bytes);

    // The job's single page has been handed over, so the next request gets 404, which tells the
    // program that there are no more pages.
    EXPECT_EQ(Send("GET", job + "/NextDocument").status, 404);
    EXPECT_EQ(Send("DELETE", job).status, 200);
    const QByteArray status = Send("GET", "/eSCL/ScannerStatus").body;
    EXPECT_TRUE(status.contains("<pwg:State>Idle</pwg:State>"));
    // The deleted job is still listed in the scanner's status with its final state.
    EXPECT_TRUE(status.contains("<pwg:JobState>Completed</pwg:JobState>"));

    // SANE's own escl back end posts the same XML as a form; a busy camera is 503.
    m_camera.holdCaptures = false;
    const RawAnswer form = Send("POST", "/eSCL/ScanJobs", {"Content-Type: application/x-www-form-urlencoded"}, settings);
    EXPECT_EQ(form.status, 201);
    // Searches for the start of the path instead of counting characters, so it does not depend on
    // the host and port before it.
    const QByteArray formJob = form.Header("Location").mid(form.Header("Location").indexOf("/eSCL/"));
    // The page must be finished before the camera is marked busy below, so the test waits until
    // the scanner reports idle.
    ASSERT_TRUE(WaitFor([&] { return Send("GET", "/eSCL/ScannerStatus").body.contains("<pwg:State>Idle</pwg:State>"); }));
    EXPECT_EQ(Send("GET", formJob + "/NextDocument").status, 200);
    m_camera.busy = true;
    EXPECT_EQ(Send("POST", "/eSCL/ScanJobs", {"Content-Type: text/xml"}, settings).status, 503);
    m_camera.busy = false;
    EXPECT_EQ(Send("POST", "/eSCL/ScanJobs", {"Content-Type: text/xml"},
                   "<scan:ScanSettings xmlns:scan=\"x\"><scan:XResolution>600</scan:XResolution></scan:ScanSettings>").status, 409);
    EXPECT_EQ(Send("POST", "/eSCL/ScanJobs", {"Content-Type: image/png"}, settings).status, 415);
    EXPECT_EQ(Send("GET", "/eSCL/ScanJobs/unknown/NextDocument").status, 404);
    EXPECT_EQ(Send("DELETE", "/eSCL/ScanJobs/unknown").status, 404);
    // A PDF page is made through the documents.
    const QByteArray pdfSettings = QByteArray(settings).replace("image/png", "application/pdf");
    const RawAnswer pdfJob = Send("POST", "/eSCL/ScanJobs", {"Content-Type: text/xml"}, pdfSettings);
    ASSERT_EQ(pdfJob.status, 201);
    const QByteArray pdfPath = pdfJob.Header("Location").mid(pdfJob.Header("Location").indexOf("/eSCL/"));
    const RawAnswer pdfPage = Send("GET", pdfPath + "/NextDocument");
    EXPECT_EQ(pdfPage.Header("Content-Type"), "application/pdf");
    // The fake reports one page, so the job passed exactly one picture to the PDF composer.
    EXPECT_EQ(pdfPage.body, "%PDF-1.7 pages 1");

    // A page nobody fetched goes with the next job instead of piling up.
    const auto jobPath = [](const RawAnswer &answer) { return answer.Header("Location").mid(answer.Header("Location").indexOf("/eSCL/")); };
    const QByteArray unfetched = jobPath(Send("POST", "/eSCL/ScanJobs", {"Content-Type: text/xml"}, settings));
    // The next job has to be accepted and not answered busy, so the first must have finished its
    // photograph.
    ASSERT_TRUE(WaitFor([&] { return Send("GET", "/eSCL/ScannerStatus").body.contains("<pwg:State>Idle</pwg:State>"); }));
    const QByteArray following = jobPath(Send("POST", "/eSCL/ScanJobs", {"Content-Type: text/xml"}, settings));
    // The older page is gone although it was never fetched, while the newer job still delivers its
    // own.
    EXPECT_EQ(Send("GET", unfetched + "/NextDocument").status, 404);
    EXPECT_EQ(Send("GET", following + "/NextDocument").status, 200);
}
