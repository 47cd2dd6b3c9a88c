// The web service as a real browser uses it: Debian's chromium, headless, opens a page
// served from a second local port. The allowed page loads tervio.js from the service,
// shows a preview frame in an <img>, takes a photograph and receives its picture and
// events; a page of an origin nobody allowed gets nothing: no answer it may read, no
// WebSocket, no photograph from a no-cors POST; a name other than the loopback address
// is refused even for the allowed page. The pages report what they saw to the page
// server. Skipped where chromium is not installed.
#include "ServiceFakes.h"

#include "service/HttpConnection.h"
#include "service/WebService.h"

#include "common/TestSupport.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace service;
using namespace servicetest;
using testsupport::MakeTempFolder;
using testsupport::WaitFor;
using testsupport::WriteFile;

namespace {

// What the allowed page does with tervio.js, step by step; every outcome goes into the report.
const char kAllowedPage[] = R"(<!doctype html>
<html><body style="font-family: sans-serif">
<p>Preview <img id="frame" style="border: 1px solid gray; vertical-align: top">
Stream <img id="stream" style="border: 1px solid gray; vertical-align: top">
Photograph <img id="photo" style="border: 1px solid gray; vertical-align: top; width: 248px"></p>
<p id="outcome">working</p>
<script type="module">
const results = {};
try {
  const { Tervio } = await import('http://127.0.0.1:SERVICE/v1/tervio.js');
  const camera = new Tervio({ port: SERVICE });
  const status = await camera.status();
  results.status = { present: status.camera.present, origin: status.origin };
  const img = document.getElementById('frame');
  results.preview = await new Promise((resolve) => {
    img.onload = () => resolve({ width: img.naturalWidth, height: img.naturalHeight });
    img.onerror = () => resolve({ error: true });
    setTimeout(() => resolve({ timeout: true }), 15000);
    img.src = camera.previewUrl({ single: true });
  });
  const stream = document.getElementById('stream');
  results.stream = await new Promise((resolve) => {
    stream.onload = () => resolve({ width: stream.naturalWidth, height: stream.naturalHeight });
    stream.onerror = () => resolve({ error: true });
    setTimeout(() => resolve({ width: stream.naturalWidth, timeout: true }), 15000);
    stream.src = camera.previewUrl();
  });
  const pictures = await camera.capture({ format: 'jpeg', dpi: 100, inline: true });
  document.getElementById('photo').src = 'data:image/jpeg;base64,' + pictures[0].data;
  results.capture = { count: pictures.length, type: pictures[0].type, bytes: pictures[0].bytes,
                      data: atob(pictures[0].data).length };
  const blob = await camera.picture(pictures[0].id);
  results.picture = { size: blob.size, type: blob.type };
  results.events = await new Promise((resolve) => {
    const socket = camera.events(() => {});
    socket.onopen = () => { socket.close(); resolve('open'); };
    socket.onerror = () => resolve('error');
    setTimeout(() => resolve('timeout'), 10000);
  });
  try { await fetch('http://tervio.localhost:SERVICE/v1/status'); results.foreignHost = 'served'; }
  catch (e) { results.foreignHost = 'refused'; }
} catch (e) { results.error = String(e) + ' ' + (e.code || ''); }
document.getElementById('outcome').textContent = JSON.stringify(results);
await fetch('/report', { method: 'POST', body: JSON.stringify(results) });
</script></body></html>)";

// What a page of an origin nobody allowed tries.
const char kStrangerPage[] = R"(<!doctype html>
<html><body><script type="module">
const results = {};
try { const r = await fetch('http://127.0.0.1:SERVICE/v1/status'); results.status = 'read ' + r.status; }
catch (e) { results.status = 'refused'; }
try { await fetch('http://127.0.0.1:SERVICE/v1/capture', { method: 'POST', mode: 'no-cors', body: '{"inline":true}' });
      results.noCors = 'sent'; }
catch (e) { results.noCors = 'refused'; }
results.events = await new Promise((resolve) => {
  const socket = new WebSocket('ws://127.0.0.1:SERVICE/v1/events');
  socket.onopen = () => resolve('open');
  socket.onerror = () => resolve('error');
  setTimeout(() => resolve('timeout'), 10000);
});
await fetch('/report', { method: 'POST', body: JSON.stringify(results) });
</script></body></html>)";

// Two servers run inside the test process: m_pages hands out the pages and collects their reports,
// and m_service is what is being tested. They listen on different ports, so to the browser every
// call from a page to the service is cross-origin. Both depend on the event loop of the test,
// which has to keep turning while chromium is at work.
class BrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        // A skip in SetUp returns at once and the test body does not run, so nothing later meets
        // the m_service that was not created.
        if (m_chromium.isEmpty())
            GTEST_SKIP() << "chromium is not installed";
        m_folder = MakeTempFolder();

        // The page server: the same small HTTP reader as the service, with no checks.
        ASSERT_TRUE(m_pages.listen(QHostAddress::LocalHost, 0));
        // One signal may stand for several waiting connections, hence the loop until none is left.
        // Each HttpConnection has the page server as parent, which deletes it at the latest when
        // the fixture goes.
        QObject::connect(&m_pages, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_pages.nextPendingConnection()) {
                auto *connection = new HttpConnection(socket, ServiceLimits{}, &m_pages);
                QObject::connect(connection, &HttpConnection::requestReady, [this](HttpConnection *c) { ServePage(c); });
            }
        });

        // An origin includes the port, and the system chooses that port in listen(0), so the
        // allowed origin can only be put together after the page server is listening.
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(m_pages.serverPort());
        ServiceFiles files{m_folder + QStringLiteral("/token"), m_folder + QStringLiteral("/origins"),
                           m_folder + QStringLiteral("/service.log"), {m_folder + QStringLiteral("/xdg/tervio/service.ini")}};
        // Written before the service is created, so the origin is already on file whenever the
        // service reads its settings. All its files lie in the temporary folder, which keeps the
        // settings of the machine out of the test.
        ASSERT_TRUE(WriteFile(files.administratorFiles.first(), "[Service]\nAllowedOrigins=" + origin.toLatin1() + "\n"));
        m_service = std::make_unique<WebService>(ServiceParts{&m_camera, nullptr, nullptr, &m_prompt}, files);
        ASSERT_TRUE(m_service->Listen(0));

        // The camera's preview: a small real JPEG whenever a viewer wants frames.
        CaptureOptions frameOptions;
        frameOptions.dpi = 30;
        m_frame = PageCamera::Page(frameOptions);
        QObject::connect(&m_frameTimer, &QTimer::timeout, [this] {
            // The timer keeps ticking, but a frame goes out only while previewWanted is set. At
            // one tick every 50 ms a viewer gets up to 20 frames a second, which feeds both the
            // single preview and the stream.
            if (m_camera.previewWanted)
                m_camera.SendFrame(m_frame);
        });
        m_frameTimer.start(50);
    }

    // Answers three things: the POST that brings a report, the two test pages, and 404 for any
    // other path, such as an icon the browser may ask for by itself.
    void ServePage(HttpConnection *connection)
    {
        const HttpRequest &request = connection->Request();
        if (request.method == "POST" && request.path == "/report") {
            m_report = QJsonDocument::fromJson(request.body).object();
            // Set after m_report is filled, because Visit returns the report as soon as it sees
            // this flag.
            m_reported = true;
            connection->Respond(HttpResponse::Bytes(200, "text/plain", "ok"));
            return;
        }
        QByteArray page = request.path == "/allowed.html" ? QByteArray(kAllowedPage)
                        : request.path == "/stranger.html" ? QByteArray(kStrangerPage) : QByteArray();
        if (page.isEmpty()) {
            connection->Respond(HttpResponse::Bytes(404, "text/plain", "no such page"));
            return;
        }
        // The page constants hold the word SERVICE wherever the port belongs. The port is known
        // only at run time, so each request fills it into its own copy of the page; with port
        // 41234, `port: SERVICE` becomes `port: 41234`.
        page.replace("SERVICE", QByteArray::number(m_service->Port()));
        connection->Respond(HttpResponse::Bytes(200, "text/html; charset=utf-8", page));
    }

    // Opens the page in a headless chromium and waits for its report.
    QJsonObject Visit(const QString &url)
    {
        // Cleared first, or the report of an earlier visit would end the wait at once.
        m_reported = false;
        QProcess browser;
        browser.setProcessChannelMode(QProcess::MergedChannels);
        // A new profile folder for each run keeps cookies, cache and the profile lock of another
        // chromium out of it. Chromium will not start as root without --no-sandbox, and
        // --disable-dev-shm-usage helps where /dev/shm is small, as in containers.
        browser.start(m_chromium, {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                                   QStringLiteral("--disable-dev-shm-usage"), QStringLiteral("--no-first-run"),
                                   QStringLiteral("--user-data-dir=") + MakeTempFolder(QStringLiteral("chromium")), url});
        // The steps with a time limit in the allowed page add up to 15 + 15 + 10 = 40 seconds. The
        // longer wait lets the page report its own timeouts, which say more than a missing report.
        const bool reported = WaitFor([&] { return m_reported; }, 90000);
        // The browser stays open after the page has reported, so it is ended here. Waiting for its
        // end also gathers the last of its output for the message below.
        browser.kill();
        browser.waitForFinished(10000);
        EXPECT_TRUE(reported) << browser.readAll().right(2000).toStdString();
        if (qEnvironmentVariableIsSet("TERVIO_SHOW_REPORTS"))
            std::fprintf(stderr, "%s\n", QJsonDocument(m_report).toJson(QJsonDocument::Compact).constData());
        return m_report;
    }

    QString m_chromium;
    QString m_folder;
    QTcpServer m_pages;
    PageCamera m_camera;
    FakePrompt m_prompt;
    // Members are destroyed in reverse order: the frame timer goes first, then the service, and
    // only later the prompt and camera it holds pointers to. Keep it declared after those two.
    std::unique_ptr<WebService> m_service;
    QByteArray m_frame;
    QTimer m_frameTimer;
    QJsonObject m_report;
    bool m_reported = false;
};

} // namespace

TEST_F(BrowserTest, AnAllowedPageSeesThePreviewAndReceivesAPhotograph)
{
    const QJsonObject report = Visit(QStringLiteral("http://127.0.0.1:%1/allowed.html").arg(m_pages.serverPort()));
    // The script catches an exception from any step and still reports, with the results gathered
    // up to that point. Checking this first shows the cause ahead of the missing values below.
    EXPECT_FALSE(report.contains(QStringLiteral("error"))) << report.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_TRUE(report.value(QStringLiteral("status")).toObject().value(QStringLiteral("present")).toBool());
    const QJsonObject preview = report.value(QStringLiteral("preview")).toObject();
    const QImage frame = QImage::fromData(m_frame);
    // naturalWidth is the size of the decoded picture, so equal sizes mean the browser really drew
    // the camera's frame. After an error or a timeout the report has no width, which reads as 0
    // and fails.
    EXPECT_EQ(preview.value(QStringLiteral("width")).toInt(), frame.width());
    EXPECT_EQ(preview.value(QStringLiteral("height")).toInt(), frame.height());
    // The live stream (multipart JPEG) draws its frames in the <img> too.
    const QJsonObject stream = report.value(QStringLiteral("stream")).toObject();
    // Only the width is compared: if the load event does not come for an endless stream, the page
    // reports the width it has after 15 seconds, and that passes as long as a frame was drawn.
    EXPECT_EQ(stream.value(QStringLiteral("width")).toInt(), frame.width());
    const QJsonObject capture = report.value(QStringLiteral("capture")).toObject();
    EXPECT_EQ(capture.value(QStringLiteral("count")).toInt(), 1);
    EXPECT_EQ(capture.value(QStringLiteral("type")).toString(), QStringLiteral("image/jpeg"));
    EXPECT_GT(capture.value(QStringLiteral("bytes")).toInt(), 1000);
    // The page reports the length after decoding the base64 text, so a cut or padded picture would
    // differ from the announced byte count. The same count must come back when the picture is
    // fetched by its id.
    EXPECT_EQ(capture.value(QStringLiteral("data")).toInt(), capture.value(QStringLiteral("bytes")).toInt());
    EXPECT_EQ(report.value(QStringLiteral("picture")).toObject().value(QStringLiteral("size")).toInt(),
              capture.value(QStringLiteral("bytes")).toInt());
    EXPECT_EQ(report.value(QStringLiteral("events")).toString(), QStringLiteral("open"));
    // The origin of the page is allowed here, so the host name in the request is all that sets
    // this call apart from the status call that succeeded.
    EXPECT_EQ(report.value(QStringLiteral("foreignHost")).toString(), QStringLiteral("refused"));
    // Fetching the picture by id must not take a second photograph. The count has to be checked
    // before the screenshot below, which loads the page again and so captures once more.
    EXPECT_EQ(m_camera.captures, 1);
    EXPECT_EQ(m_camera.lastOptions.dpi, 100);

    // TERVIO_BROWSER_SCREENSHOT names a PNG file to keep a picture of the page in, for a
    // person to look at.
    const QString screenshot = qEnvironmentVariable("TERVIO_BROWSER_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QProcess browser;
        browser.start(m_chromium, {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                                   QStringLiteral("--window-size=1200,480"), QStringLiteral("--virtual-time-budget=20000"),
                                   QStringLiteral("--screenshot=") + screenshot,
                                   QStringLiteral("--user-data-dir=") + MakeTempFolder(QStringLiteral("chromium")),
                                   QStringLiteral("http://127.0.0.1:%1/allowed.html").arg(m_pages.serverPort())});
        // With --screenshot the browser exits by itself, so its end is awaited instead of a
        // report. QProcess::waitForFinished would not do here: it blocks without running the event
        // loop, and both servers need that loop to answer the page.
        EXPECT_TRUE(WaitFor([&] { return browser.state() == QProcess::NotRunning; }, 90000));
    }
}

TEST_F(BrowserTest, APageNobodyAllowedGetsNothing)
{
    // "localhost" is another origin than "127.0.0.1", though the same server.
    const QJsonObject report = Visit(QStringLiteral("http://localhost:%1/stranger.html").arg(m_pages.serverPort()));
    // The browser rejects the fetch when the answer does not permit this origin to read it. A
    // readable answer, even one with an error status, would show up as "read" and the status
    // number.
    EXPECT_EQ(report.value(QStringLiteral("status")).toString(), QStringLiteral("refused"));
    EXPECT_EQ(report.value(QStringLiteral("events")).toString(), QStringLiteral("error"));
    // A no-cors POST leaves the browser without asking the service first, and the page cannot see
    // what came of it. What counts is therefore the camera, which must not have taken a
    // photograph.
    EXPECT_EQ(m_camera.captures, 0);
    // The page tries three times, for the status, a photograph and the events, yet the list must
    // hold its origin exactly once: one question, not one for each request.
    EXPECT_EQ(m_prompt.askedOrigins, QStringList{QStringLiteral("http://localhost:%1").arg(m_pages.serverPort())});
}
