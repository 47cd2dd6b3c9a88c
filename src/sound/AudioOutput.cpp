#include "AudioOutput.h"

#include <QMediaDevices>

#include <atomic>

namespace sound {
namespace {

// What the audio back end says when it cannot reach a sound server.
constexpr QLatin1StringView kServerNotice("PulseAudioService:");

std::atomic<QtMessageHandler> g_previous {nullptr};

void DropServerNotice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(kServerNotice))
        return;
    if (const QtMessageHandler previous = g_previous.load())
        previous(type, context, message);
}

// Lets every message but the server notice through while it lives.
class ServerNoticeFilter
{
public:
    ServerNoticeFilter() { g_previous = qInstallMessageHandler(DropServerNotice); }
    ~ServerNoticeFilter() { qInstallMessageHandler(g_previous.load()); }
    ServerNoticeFilter(const ServerNoticeFilter &) = delete;
    ServerNoticeFilter &operator=(const ServerNoticeFilter &) = delete;
};

} // namespace

QAudioDevice DefaultAudioOutput()
{
    const ServerNoticeFilter filter;
    return QMediaDevices::defaultAudioOutput();
}

} // namespace sound
