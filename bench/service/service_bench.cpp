// The web service's own cost, with a made-up camera standing in for the capture session:
//  - a photograph through POST /v1/capture against the camera's own time for it (the
//    camera answers after a fixed 150 ms with a 3 MB picture), plain and with the
//    picture inline as base64;
//  - the preview: how long a 200 KB frame takes from the camera to the last of four
//    viewers, against the frame interval at 30 frames a second, and the service
//    thread's CPU for each stream beyond the first, as a share of one core.
// The clients are plain blocking sockets on threads of their own, so the service's
// thread does only the service's work.
// Last lines: RESULT capture ratio=<HTTP time / camera time>, RESULT capture_inline ratio=...,
// RESULT preview_latency ratio=<frame to last viewer / frame interval>,
// RESULT preview_extra_stream core_percent=<CPU per further stream, % of one core>.
#include "common/BenchStats.h"
#include "service/WebService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace service;

namespace {

constexpr int kCameraMs = 150;
constexpr int kCaptures = 15;
constexpr qsizetype kPictureBytes = 3 * 1024 * 1024;
constexpr qsizetype kFrameBytes = 200 * 1024;
constexpr int kFrameIntervalMs = 33;
constexpr int kFrames = 90;

class BenchCamera : public ServiceCamera
{
public:
    bool Present() const override { return true; }
    bool Busy() const override { return false; }
    QSize FieldIn300ths() const override { return QSize(2480, 3508); }
    void TakePhotograph(const CaptureOptions &, CaptureDone done) override
    {
        QTimer::singleShot(kCameraMs, Qt::PreciseTimer, this, [done] {
            CaptureOutcome outcome;
            outcome.ok = true;
            outcome.pictures << ServicePicture{QByteArray(kPictureBytes, 'p'), "image/jpeg", QSize(4000, 3000), 300};
            done(outcome);
        });
    }
    void SetPreviewWanted(bool) override {}
    void Send(const QByteArray &frame) { emit previewFrame(frame); }
};

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

int Connect(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void SendAll(int fd, const std::string &bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

// One request, read to the end; the seconds it took.
double Roundtrip(quint16 port, const std::string &request)
{
    const auto start = std::chrono::steady_clock::now();
    const int fd = Connect(port);
    SendAll(fd, request);
    char buffer[65536];
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(fd);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs work on a thread while the service's event loop turns, until the work is done.
template <class Work> void WhileServing(Work work)
{
    std::atomic<bool> done{false};
    std::thread client([&] {
        work();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    client.join();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString base = folder.path();
    BenchCamera camera;
    ServiceFiles files{base + QStringLiteral("/token"), base + QStringLiteral("/origins"), base + QStringLiteral("/log"), {}};
    WebService service(ServiceParts{&camera, nullptr, nullptr, nullptr}, files);
    if (!service.Listen(0)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    const quint16 port = service.Port();
    QFile tokenFile(files.tokenPath);
    tokenFile.open(QIODevice::ReadOnly);
    const std::string token = tokenFile.readAll().trimmed().toStdString();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string auth = "Authorization: Bearer " + token + "\r\n";

    for (const bool inlined : {false, true}) {
        const std::string body = inlined ? R"({"inline":true})" : "{}";
        const std::string request = "POST /v1/capture HTTP/1.1\r\n" + host + auth + "Content-Type: application/json\r\nContent-Length: "
                                  + std::to_string(body.size()) + "\r\n\r\n" + body;
        std::vector<double> times;
        WhileServing([&] {
            for (int i = 0; i < kCaptures; ++i)
                times.push_back(Roundtrip(port, request));
        });
        const double ratio = Median(times) / (kCameraMs / 1000.0);
        std::printf("capture%s: median %.1f ms against the camera's %d ms\n", inlined ? " inline" : "", Median(times) * 1000, kCameraMs);
        std::printf("RESULT %s ratio=%.3f\n", inlined ? "capture_inline" : "capture", ratio);
    }

    // The preview token, as a page gets it.
    std::string status;
    WhileServing([&] {
        const int fd = Connect(port);
        SendAll(fd, "GET /v1/status HTTP/1.1\r\n" + host + auth + "\r\n");
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            status.append(buffer, size_t(n));
        ::close(fd);
    });
    const size_t at = status.find("\"previewToken\":\"") + 16;
    const std::string previewToken = status.substr(at, 32);

    // Streams: each viewer thread reads until it has seen the last frame's marker.
    double cpuPerFrame[2] = {0, 0};
    std::vector<double> latencies;
    const int viewerCounts[2] = {1, 4};
    for (int round = 0; round < 2; ++round) {
        const int viewers = viewerCounts[round];
        std::vector<int> sockets;
        for (int v = 0; v < viewers; ++v) {
            const int fd = Connect(port);
            SendAll(fd, "GET /v1/preview.mjpg?token=" + previewToken + " HTTP/1.1\r\n" + host + "\r\n");
            sockets.push_back(fd);
        }
        std::vector<std::atomic<int>> seen(static_cast<size_t>(viewers));
        for (auto &s : seen)
            s = -1;
        // When each frame was sent and when the last viewer had all of it, in ns.
        std::vector<std::atomic<long long>> sentAt(kFrames);
        std::vector<std::atomic<long long>> lastReceipt(kFrames);
        for (auto &t : lastReceipt)
            t = 0;
        const auto now = [] { return std::chrono::steady_clock::now().time_since_epoch().count(); };
        std::vector<std::thread> readers;
        for (int v = 0; v < viewers; ++v) {
            readers.emplace_back([&, v] {
                std::string tail;
                char buffer[65536];
                ssize_t n;
                while ((n = ::recv(sockets[size_t(v)], buffer, sizeof buffer, 0)) > 0) {
                    tail.append(buffer, size_t(n));
                    // Each frame ends with "#NNNN\r\n".
                    const size_t mark = tail.rfind('#');
                    if (mark != std::string::npos && tail.size() >= mark + 7) {
                        const int frame = std::stoi(tail.substr(mark + 1, 4));
                        if (frame != seen[size_t(v)]) {
                            seen[size_t(v)] = frame;
                            long long previous = lastReceipt[size_t(frame)];
                            const long long at = now();
                            while (previous < at && !lastReceipt[size_t(frame)].compare_exchange_weak(previous, at)) {
                            }
                        }
                    }
                    if (tail.size() > 64)
                        tail.erase(0, tail.size() - 64);
                }
            });
        }
        QElapsedTimer settle;
        settle.start();
        while (service.OpenConnections() < viewers && settle.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

        const double cpuStart = ThreadCpuSeconds();
        for (int f = 0; f < kFrames; ++f) {
            char mark[8];
            std::snprintf(mark, sizeof mark, "#%04d", f);
            const QByteArray frame = QByteArray(kFrameBytes - 5, 'j') + mark;
            sentAt[size_t(f)] = now();
            camera.Send(frame);
            // Waits in the event loop, as the program does between frames.
            QEventLoop wait;
            QTimer::singleShot(kFrameIntervalMs, Qt::PreciseTimer, &wait, &QEventLoop::quit);
            wait.exec();
        }
        cpuPerFrame[round] = (ThreadCpuSeconds() - cpuStart) / kFrames;
        if (round == 1)
            for (int f = 0; f < kFrames; ++f)
                if (lastReceipt[size_t(f)] > 0)
                    latencies.push_back((lastReceipt[size_t(f)] - sentAt[size_t(f)]) / 1e9);
        for (int fd : sockets)
            ::shutdown(fd, SHUT_RDWR);
        for (auto &reader : readers)
            reader.join();
        for (int fd : sockets)
            ::close(fd);
        QElapsedTimer drain;
        drain.start();
        while (service.OpenConnections() > 0 && drain.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double latency = Median(latencies);
    std::printf("preview: frame to the last of 4 viewers %.2f ms (median of %zu), interval %d ms\n", latency * 1000,
                latencies.size(), kFrameIntervalMs);
    std::printf("preview: service CPU per frame %.3f ms with 1 viewer, %.3f ms with 4\n", cpuPerFrame[0] * 1000, cpuPerFrame[1] * 1000);
    const double extraPerStream = (cpuPerFrame[1] - cpuPerFrame[0]) / 3 / (kFrameIntervalMs / 1000.0) * 100;
    std::printf("RESULT preview_latency ratio=%.3f\n", latency / (kFrameIntervalMs / 1000.0));
    std::printf("RESULT preview_extra_stream core_percent=%.2f\n", extraPerStream);
    return 0;
}
