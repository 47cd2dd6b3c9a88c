#pragma once

#include "camera/CameraEngine.h"

#include <opencv2/core.hpp>

#include <QMap>
#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

// What the engine tests share: the engine loaded as the program loads it, a host
// window that counts what the engine presents and posts, and picture files made from
// test scenes.
namespace enginetest {

QString EnginePath();

// Points the file source at a path for the devices created from now on.
void UseSource(const QString &path);

bool SavePicture(const cv::Mat &rgb, const QString &path);

// The picture an engine returned, copied.
cv::Mat Copy(const TvImage *image);

// ffprobe's view of a media file: format_name, duration, codec_name, width, height,
// nb_read_frames; empty when ffprobe cannot read it.
QMap<QString, QString> Probe(const QString &path);

class Host
{
public:
    Host();
    TvWindow *Window() { return &m_window; }
    int Presented() const { return m_presented; }
    cv::Size LastSize() const;
    cv::Mat LastFrame() const;
    int Posted(int message) const;

private:
    static void OnPost(void *host, int message, intptr_t wparam, const char *text);
    static void OnPresent(void *host, const uint8_t *rgb, int width, int height, int stride);

    TvWindow m_window{};
    std::atomic<int> m_presented{0};
    mutable std::mutex m_mutex;
    cv::Mat m_last;
    std::vector<int> m_posts;
};

} // namespace enginetest
