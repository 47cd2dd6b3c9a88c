/*
 * Plays a picture, a folder of pictures or a video file as if it were a camera. Open settles which
 * it is and fixes the native size; after that Start must be called before Read gives frames. Read
 * paces itself by the clock, sleeping no longer than the given timeout, and returns an empty
 * result when the next frame is not yet due. Stills are cached and handed out repeatedly, while
 * video items are read once and held until their time. A content id goes up whenever the picture,
 * video item or size changes.
 */
#include "FileSource.h"

#include "VideoFileReader.h"

#include "core/PictureCodec.h"
#include "core/PixelConversion.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <thread>

namespace {

bool IsRegularFile(const std::string &path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string &path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The visible regular files of a folder, in name order.
std::vector<std::string> FolderFiles(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string path = folder + "/" + entry->d_name;
            if (IsRegularFile(path))
                names.push_back(path);
        }
        closedir(dir);
    }
    // Plain text order, so "10.jpg" comes before "2.jpg".
    std::sort(names.begin(), names.end());
    return names;
}

// A picture file as RGB, scaled down to fit kMaxSide; empty when it does not load.
cv::Mat LoadPicture(const std::string &path)
{
    if (!IsRegularFile(path))
        return cv::Mat();
    // Look at the first bytes before reading a file whole: it may be a large video.
    uint8_t head[16] = {};
    size_t got = 0;
    if (FILE *file = fopen(path.c_str(), "rb")) {
        got = fread(head, 1, sizeof head, file);
        fclose(file);
    }
    if (core::DetectImageType(head, got) == core::ImageType::None)
        return cv::Mat();
    core::PixelBuffer picture;
    if (!core::LoadPictureFile(path, core::ImageType::None, picture))
        return cv::Mat();
    core::PixelBuffer rgb = picture.Format() == core::PixelFormat::Rgb888 ? std::move(picture)
                                                                          : core::ConvertToRgb(picture.View());
    if (rgb.IsNull())
        return cv::Mat();
    // This only borrows the pixels of `rgb`, which is gone when the function returns, so both
    // branches below write a picture of their own.
    cv::Mat view(rgb.Height(), rgb.Width(), CV_8UC3, rgb.Row(0), rgb.Stride());
    cv::Mat out;
    const int side = std::max(view.cols, view.rows);
    if (side > FileSource::kMaxSide) {
        const double f = double(FileSource::kMaxSide) / side;
        cv::resize(view, out, cv::Size(std::max(1, int(view.cols * f)), std::max(1, int(view.rows * f))), 0, 0,
                   cv::INTER_AREA);
    } else {
        out = view.clone();
    }
    return out;
}

// Fits a picture into a size, centred on black, keeping its proportions.
cv::Mat FitInto(const cv::Mat &picture, FrameSize size)
{
    if (picture.cols == size.width && picture.rows == size.height)
        return picture;
    cv::Mat canvas(size.height, size.width, CV_8UC3, cv::Scalar::all(0));
    const double f = std::min(double(size.width) / picture.cols, double(size.height) / picture.rows);
    const int w = std::clamp(int(picture.cols * f + 0.5), 1, size.width);
    const int h = std::clamp(int(picture.rows * f + 0.5), 1, size.height);
    // A window into the canvas: the resize writes straight through it, and what lies outside stays
    // black. A 400 x 300 picture in 640 x 640 is scaled by 1.6 to 640 x 480 and starts 80 rows
    // down.
    cv::Mat target = canvas(cv::Rect((size.width - w) / 2, (size.height - h) / 2, w, h));
    cv::resize(picture, target, target.size(), 0, 0, f < 1.0 ? cv::INTER_AREA : cv::INTER_LINEAR);
    return canvas;
}

// Rounds up, so a side of 641 halves to 321 and no side of at least 1 reaches zero. Sizes,
// CurrentSize and SetSize all go through here, and so agree to the pixel.
FrameSize Divided(FrameSize size, int denom)
{
    return {(size.width + denom - 1) / denom, (size.height + denom - 1) / denom};
}

} // namespace

std::unique_ptr<FileSource> FileSource::Open(const std::string &path, double secondsPerPicture)
{
    std::unique_ptr<FileSource> source(new FileSource);
    source->m_secondsPerPicture = secondsPerPicture > 0 ? secondsPerPicture : 4.0;
    if (IsFolder(path)) {
        source->m_pictures = FolderFiles(path);
    } else if (IsRegularFile(path)) {
        // A picture, or else a video.
        source->m_pictures = {path};
    } else {
        return nullptr;
    }
    source->m_unreadable.assign(source->m_pictures.size(), false);
    // The first picture that loads sets the native size, and later ones are fitted into it, so the
    // frame size does not change in the middle of a slide show.
    for (size_t i = 0; i < source->m_pictures.size(); ++i) {
        if (source->ShowPicture(i)) {
            source->m_native = {source->m_shownNative.cols, source->m_shownNative.rows};
            return source;
        }
    }
    // A folder without a readable picture ends here; only a single file gets a second try, as a
    // video.
    if (!IsRegularFile(path))
        return nullptr;
    source->m_pictures.clear();
    source->m_video = VideoFileReader::Open(path);
    if (!source->m_video)
        return nullptr;
    FrameSize native{source->m_video->Width(), source->m_video->Height()};
    // An MJPEG video keeps its own size even above the limit: its frames are passed on as JPEG
    // data together with the divisor, so no output size is set for it.
    if (!source->m_video->IsMjpeg() && std::max(native.width, native.height) > kMaxSide) {
        const double f = double(kMaxSide) / std::max(native.width, native.height);
        native = {std::max(1, int(native.width * f)), std::max(1, int(native.height * f))};
        source->m_video->SetOutputSize(native);
    }
    source->m_native = native;
    return source;
}

FileSource::~FileSource() = default;

bool FileSource::ShowPicture(size_t index)
{
    if (index >= m_pictures.size() || m_unreadable[index])
        return false;
    // A file that fails is marked and not loaded again, and the picture shown before stays in
    // place.
    cv::Mat picture = LoadPicture(m_pictures[index]);
    if (picture.empty()) {
        m_unreadable[index] = true;
        return false;
    }
    m_shown = index;
    m_shownNative = m_native.width > 0 ? FitInto(picture, m_native) : picture;
    // The cached frame belongs to the previous picture; StillFrame builds a new one when next
    // asked, under the new content id.
    m_shownFrame.reset();
    ++m_contentId;
    return true;
}

FramePtr FileSource::StillFrame()
{
    // Built once per picture and size. Repeated reads return the same frame with the same id, with
    // no scaling in between.
    if (!m_shownFrame && !m_shownNative.empty()) {
        const FrameSize size = CurrentSize();
        cv::Mat scaled;
        if (size.width == m_shownNative.cols && size.height == m_shownNative.rows)
            scaled = m_shownNative;
        else
            cv::resize(m_shownNative, scaled, cv::Size(size.width, size.height), 0, 0, cv::INTER_AREA);
        m_shownFrame = Frame::FromRgb(scaled, m_contentId);
    }
    return m_shownFrame;
}

std::vector<FrameSize> FileSource::Sizes() const
{
    std::vector<FrameSize> sizes;
    // Smallest first: 1280 x 720 gives 320 x 180, 640 x 360 and 1280 x 720. Tiny pictures can
    // round to the same size twice, and the repeat is dropped.
    for (int denom : {4, 2, 1}) {
        const FrameSize size = Divided(m_native, denom);
        if (size.width >= 1 && size.height >= 1 && (sizes.empty() || sizes.back() != size))
            sizes.push_back(size);
    }
    return sizes;
}

FrameSize FileSource::CurrentSize() const
{
    return Divided(m_native, m_denom);
}

bool FileSource::SetSize(FrameSize size)
{
    // Accepts only the native size, its half and its quarter. Full size is tried first, so where
    // rounding makes two of them equal the smaller divisor wins.
    for (int denom : {1, 2, 4}) {
        if (Divided(m_native, denom) == size) {
            if (denom != m_denom) {
                m_denom = denom;
                // Both the cached still and the waiting video frame were made for the old size, so
                // they are dropped and made afresh.
                m_shownFrame.reset();
                ++m_contentId;
                if (m_video && !m_video->IsMjpeg())
                    m_video->SetOutputSize(size);
                m_pending.reset();
            }
            return true;
        }
    }
    return false;
}

double FileSource::FrameRate() const
{
    return m_video ? m_video->FrameRate() : kStillFramesPerSecond;
}

bool FileSource::Start()
{
    m_started = true;
    m_startTime = Clock::now();
    m_nextDue = m_startTime;
    m_passStart = m_startTime;
    m_pending.reset();
    return true;
}

void FileSource::Stop()
{
    m_started = false;
}

FileSource::ReadResult FileSource::Read(int timeoutMs)
{
    if (!m_started)
        return {nullptr, true};
    if (m_video)
        return ReadVideo(timeoutMs);

    const auto now = Clock::now();
    if (m_nextDue > now) {
        // With 200 ms to go and a timeout of 50, this sleeps 50 ms and returns empty. The due time
        // is unchanged, so the next call carries on waiting for the same frame.
        const auto wait = std::min<Clock::duration>(m_nextDue - now, std::chrono::milliseconds(timeoutMs));
        std::this_thread::sleep_for(wait);
        if (Clock::now() < m_nextDue)
            return {};
    }
    // Counted from the previous due time rather than from now, so small delays do not add up.
    // After a longer delay the due time is pulled up to now, which avoids a burst of frames.
    m_nextDue += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kStillFramesPerSecond));
    if (m_nextDue < Clock::now())
        m_nextDue = Clock::now();

    if (m_pictures.size() > 1) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - m_startTime).count();
        // The picture follows from the time since Start, not from the number of reads: with three
        // pictures at 4 seconds each, 13 seconds gives 3 % 3, the first one again.
        const size_t wanted = size_t(elapsed / m_secondsPerPicture) % m_pictures.size();
        if (wanted != m_shown) {
            // Skip pictures that stopped loading; keep the last good one otherwise.
            for (size_t step = 0; step < m_pictures.size(); ++step) {
                const size_t index = (wanted + step) % m_pictures.size();
                if (index == m_shown || ShowPicture(index))
                    break;
            }
        }
    }
    FramePtr still = StillFrame();
    if (!still)
        return {nullptr, true};
    return {still, false};
}

FileSource::ReadResult FileSource::ReadVideo(int timeoutMs)
{
    // An item stays here when a call times out before it is due, so waiting in short steps loses
    // no frames.
    if (!m_pending) {
        VideoFileReader::Item item;
        if (!m_video->Next(item))
            return {nullptr, true};
        const double period = 1.0 / m_video->FrameRate();
        double seconds = item.seconds;
        if (item.firstOfPass) {
            // Sets the start of the pass so that this item is due at once: one stamped 0.5 seconds
            // puts the start half a second back.
            m_passStart = Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        } else if (!(seconds > m_lastSeconds) || seconds > m_lastSeconds + 5.0) {
            // Broken timestamps: keep the file's frame rate instead.
            seconds = m_lastSeconds + period;
        }
        m_lastSeconds = seconds;
        m_pendingSeconds = seconds;
        ++m_contentId;
        if (item.jpeg)
            m_pending = Frame::FromJpeg(item.jpeg, m_video->Width(), m_video->Height(), m_denom, m_contentId);
        else
            m_pending = Frame::FromRgb(item.rgb, m_contentId);
        // An item that gives no frame is skipped: nothing is pending, so the next call reads the
        // one after it.
        if (!m_pending)
            return {};
    }
    const auto due = m_passStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_pendingSeconds));
    const auto now = Clock::now();
    if (due > now) {
        std::this_thread::sleep_for(std::min<Clock::duration>(due - now, std::chrono::milliseconds(timeoutMs)));
        if (Clock::now() < due)
            return {};
    } else if (now - due > std::chrono::seconds(1)) {
        // Far behind (the machine was busy): carry on from here rather than racing.
        m_passStart += now - due;
    }
    ReadResult result{std::move(m_pending), false};
    m_pending.reset();
    return result;
}
