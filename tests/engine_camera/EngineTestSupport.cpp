/*
 * Connects the tests to the engine from both sides: picture files go in as the camera source, and
 * returned images, presented frames and posted messages come out. Pixels are cloned on the way
 * out, so a test may keep them after the engine reuses its buffer. The callbacks are static and
 * find their Host through the pointer stored in the window. A mutex guards the frame and the
 * messages, since callbacks may arrive on another thread.
 */
#include "EngineTestSupport.h"

#include "common/TestSupport.h"
#include "imagekit/Picture.h"

#include <QProcess>

#include <algorithm>
#include <cstdlib>

namespace enginetest {

QString EnginePath()
{
    return testsupport::BinFolder() + QStringLiteral("/libZadidIrur.so");
}

void UseSource(const QString &path)
{
    // The final 1 replaces an earlier path, so one test can switch sources. setenv copies the
    // text, so the temporary may go.
    setenv("TERVIO_CAMERA_SOURCE", path.toLocal8Bit().constData(), 1);
}

bool SavePicture(const cv::Mat &rgb, const QString &path)
{
    const imagekit::Picture picture = imagekit::Picture::FromPixels(rgb.data, rgb.cols, rgb.rows, int(rgb.step), rgb.channels());
    return picture.Save(path, path.endsWith(QStringLiteral(".jpg")) ? core::ImageType::Jpeg : core::ImageType::Png);
}

cv::Mat Copy(const TvImage *image)
{
    // A null result becomes an empty Mat, so tests can compare sizes without a check of their own.
    if (!image || !image->pixels)
        return cv::Mat();
    // The view only borrows the engine's pixels and uses its stride to step over row padding.
    const cv::Mat view(image->height, image->width, image->channels == 1 ? CV_8UC1 : CV_8UC3,
                       const_cast<uint8_t *>(image->pixels), size_t(image->stride));
    return view.clone();
}

QMap<QString, QString> Probe(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("format=format_name,duration:stream=codec_name,width,height,nb_read_frames"),
                 QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), path});
    QMap<QString, QString> values;
    // Failure to start, a wait over 30 seconds and a non-zero exit all give an empty map.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return values;
    for (const QString &line : QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const int equals = line.indexOf(QLatin1Char('='));
        // Lines without a key before the equals sign are skipped.
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).trimmed());
    }
    return values;
}

Host::Host()
{
    // The window holds the address of this object, so the Host must outlive any device using it.
    m_window.host = this;
    m_window.post = &Host::OnPost;
    m_window.present = &Host::OnPresent;
}

void Host::OnPost(void *host, int message, intptr_t, const char *)
{
    auto *self = static_cast<Host *>(host);
    std::lock_guard lock(self->m_mutex);
    self->m_posts.push_back(message);
}

void Host::OnPresent(void *host, const uint8_t *rgb, int width, int height, int stride)
{
    auto *self = static_cast<Host *>(host);
    {
        std::lock_guard lock(self->m_mutex);
        self->m_last = cv::Mat(height, width, CV_8UC3, const_cast<uint8_t *>(rgb), size_t(stride)).clone();
    }
    // Counted after the frame is stored, so a test that sees the count rise finds that frame or a
    // later one.
    ++self->m_presented;
}

cv::Size Host::LastSize() const
{
    std::lock_guard lock(m_mutex);
    return m_last.size();
}

cv::Mat Host::LastFrame() const
{
    std::lock_guard lock(m_mutex);
    return m_last.clone();
}

int Host::Posted(int message) const
{
    std::lock_guard lock(m_mutex);
    return int(std::count(m_posts.begin(), m_posts.end(), message));
}

} // namespace enginetest
