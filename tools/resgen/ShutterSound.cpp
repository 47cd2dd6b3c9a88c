#include "ShutterSound.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kSampleRate = 22050;
constexpr double kLengthSeconds = 0.16;

// Two strokes: the blade opening and, a little later and softer, closing.
struct Stroke
{
    double start;    // seconds
    double decay;    // seconds for the level to fall to 1/e
    double level;
    double toneHz;   // the body of the click under the noise
};
constexpr Stroke kStrokes[] = {{0.000, 0.012, 0.9, 2100.0}, {0.070, 0.018, 0.6, 1400.0}};

void PutLe16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void PutLe32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

QByteArray MakeShutterWave()
{
    const int frames = int(kSampleRate * kLengthSeconds);
    std::vector<int16_t> samples(size_t(frames), 0);
    uint32_t noise = 0x12345678u; // a fixed seed: the resource never changes between builds
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / kSampleRate;
        noise = noise * 1664525u + 1013904223u;
        const double white = double(int32_t(noise)) / 2147483648.0;
        double v = 0;
        for (const Stroke &s : kStrokes) {
            if (t < s.start)
                continue;
            const double envelope = s.level * std::exp(-(t - s.start) / s.decay);
            v += envelope * (0.7 * white + 0.3 * std::sin(2.0 * M_PI * s.toneHz * (t - s.start)));
        }
        // A few samples of fade at the end so it stops without a click of its own.
        const int left = frames - 1 - i;
        if (left < 64)
            v *= double(left) / 64.0;
        samples[size_t(i)] = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32000.0));
    }

    const quint32 dataBytes = quint32(frames) * 2;
    QByteArray wave;
    wave.append("RIFF", 4);
    PutLe32(wave, 36 + dataBytes);
    wave.append("WAVEfmt ", 8);
    PutLe32(wave, 16);               // format chunk size
    PutLe16(wave, 1);                // PCM
    PutLe16(wave, 1);                // mono
    PutLe32(wave, kSampleRate);
    PutLe32(wave, kSampleRate * 2);  // bytes per second
    PutLe16(wave, 2);                // bytes per frame
    PutLe16(wave, 16);               // bits per sample
    wave.append("data", 4);
    PutLe32(wave, dataBytes);
    for (int16_t s : samples)
        PutLe16(wave, quint16(s));
    return wave;
}
