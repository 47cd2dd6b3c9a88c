/*
 * Builds a short sine tone in memory and plays it through one audio sink. Beep only posts a
 * request to the application's thread; there Play ends the running tone, picks a format, has
 * MakeTone compute the samples and starts a sink that reads them from a buffer. Sink and buffer
 * are made together and released together, when the tone ends, fails or is replaced.
 */
#include "CTonePlayer.h"

#include "ApplicationObject.h"
#include "AudioOutput.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr int kFadeMs = 5;

} // namespace

void CTonePlayer::Beep(int frequencyHz, int durationMs)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || frequencyHz <= 0 || durationMs <= 0)
        return;
    // The player is looked up inside the queued call, so it is created and used on the
    // application's thread; the tone waits until that thread's event loop runs.
    QMetaObject::invokeMethod(
        app, [frequencyHz, durationMs] { ApplicationObject<CTonePlayer>()->Play(frequencyHz, durationMs); }, Qt::QueuedConnection);
}

QByteArray CTonePlayer::MakeTone(const QAudioFormat &format, int frequencyHz, int durationMs)
{
    const int rate = format.sampleRate();
    const int channels = format.channelCount();
    const int bytes = format.bytesPerSample();
    if (rate <= 0 || channels <= 0 || bytes <= 0 || durationMs <= 0 || frequencyHz <= 0)
        return {};
    const qint64 frames = static_cast<qint64>(rate) * durationMs / 1000;
    // At 48000 Hz the fade is 240 frames; a 4 ms tone has only 192, so it fades over 96. The
    // minimum of 1 keeps the divisions below valid for a single frame.
    const qint64 fadeFrames
        = std::max<qint64>(1, std::min<qint64>(static_cast<qint64>(rate) * kFadeMs / 1000, frames / 2));
    QByteArray out(static_cast<qsizetype>(frames * channels * bytes), '\0');
    char *p = out.data();
    for (qint64 i = 0; i < frames; ++i) {
        const double envelope = std::min({1.0, double(i) / fadeFrames, double(frames - 1 - i) / fadeFrames});
        // Half amplitude: Int16 samples peak near 16384, and UInt8 ones swing about 64 around
        // their silent level of 128.
        const double v = 0.5 * envelope * std::sin(2.0 * std::numbers::pi * frequencyHz * double(i) / rate);
        for (int c = 0; c < channels; ++c) {
            switch (format.sampleFormat()) {
            case QAudioFormat::UInt8:
                *reinterpret_cast<quint8 *>(p) = static_cast<quint8>(std::lround(128 + 127 * v));
                break;
            case QAudioFormat::Int16: {
                const qint16 s = static_cast<qint16>(std::lround(32767 * v));
                std::memcpy(p, &s, sizeof s);
                break;
            }
            case QAudioFormat::Int32: {
                const qint32 s = static_cast<qint32>(std::lround(2147483647.0 * v));
                std::memcpy(p, &s, sizeof s);
                break;
            }
            case QAudioFormat::Float: {
                const float s = static_cast<float>(v);
                std::memcpy(p, &s, sizeof s);
                break;
            }
            default:
                return {};
            }
            p += bytes;
        }
    }
    return out;
}

CTonePlayer::CTonePlayer(QObject *parent) : QObject(parent) { }

CTonePlayer::~CTonePlayer()
{
    StopPlaying();
}

void CTonePlayer::StopPlaying()
{
    if (m_sink) {
        // Disconnected first, so the state change caused by stop() cannot run the handler and
        // clear both pointers in the middle of this method.
        m_sink->disconnect(this);
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
    }
    delete m_buffer;
    m_buffer = nullptr;
}

void CTonePlayer::Play(int frequencyHz, int durationMs)
{
    StopPlaying();
    const QAudioDevice device = sound::DefaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // MakeTone and the sink share whichever format is chosen, so the samples match the rate and
    // channels played.
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    const QByteArray samples = MakeTone(format, frequencyHz, durationMs);
    if (samples.isEmpty())
        return;

    m_buffer = new QBuffer(this);
    m_buffer->setData(samples);
    m_buffer->open(QIODevice::ReadOnly);
    m_sink = new QAudioSink(device, format, this);
    QAudioSink *sink = m_sink;
    connect(m_sink, &QAudioSink::stateChanged, this, [this, sink](QAudio::State state) {
        // Played out (idle) or failed (stopped): let the sink go once its signal returns.
        if (sink != m_sink || (state != QAudio::IdleState && state != QAudio::StoppedState))
            return;
        // Cleared at once, before the deferred deletion, so a later StopPlaying() cannot reach a
        // deleted sink.
        m_sink = nullptr;
        sink->deleteLater();
        if (m_buffer) {
            m_buffer->deleteLater();
            m_buffer = nullptr;
        }
    });
    m_sink->start(m_buffer);
}
