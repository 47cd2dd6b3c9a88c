/*
 * Turns offered frames into an encoded video file with FFmpeg. A frame goes from the single slot
 * filled by Offer to the recording thread in Run, which gives it a time slot; Encode fits it onto
 * a black canvas and converts it to the encoder's pixel format, and Drain moves the finished
 * packets into the container. The mutex guards only the slot and the stop flag. The FFmpeg objects
 * need no lock: Open builds them before the thread starts, the thread alone uses them while it
 * runs, and Close frees them after the join.
 */
#include "Recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include "ImageFilters.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A dot counts only after the last slash: "/a.b/clip" has no extension, "/a.b/Clip.AVI" gives
// "avi".
std::string LowerExtension(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = path.substr(dot + 1);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

bool Exists(const std::string &path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

} // namespace

// The thread starts only after Open has succeeded, so Run finds every FFmpeg object in place.
// After a failure Close releases whatever Open had built by then.
std::unique_ptr<Recorder> Recorder::Start(const std::string &path, FrameSize size, double frameRate)
{
    std::unique_ptr<Recorder> recorder(new Recorder);
    if (!recorder->Open(path, size, frameRate)) {
        recorder->Close();
        return nullptr;
    }
    // The raw pointer stays valid because the destructor joins the thread through Stop before the
    // members go.
    recorder->m_thread = std::thread([r = recorder.get()] { r->Run(); });
    return recorder;
}

Recorder::~Recorder()
{
    Stop();
}

// Returns false at the first step that fails and leaves the objects built so far to the caller's
// Close. The file is created only after the encoder is ready, so an unknown extension, a bad size
// or a missing encoder leaves nothing on disk.
bool Recorder::Open(const std::string &path, FrameSize size, double frameRate)
{
    av_log_set_level(AV_LOG_FATAL);
    const std::string ext = LowerExtension(path);
    const char *container = nullptr;
    AVCodecID codecId = AV_CODEC_ID_NONE;
    AVPixelFormat pixelFormat = AV_PIX_FMT_YUV420P;
    if (ext == "wmv") {
        container = "asf";
        codecId = AV_CODEC_ID_WMV2;
    } else if (ext == "avi") {
        container = "avi";
        codecId = AV_CODEC_ID_MJPEG;
        pixelFormat = AV_PIX_FMT_YUVJ420P;
    } else {
        return false;
    }
    // Both pixel formats are 4:2:0, with one chroma sample per 2x2 pixels, so odd sizes are
    // refused.
    if (size.width <= 0 || size.height <= 0 || size.width % 2 || size.height % 2)
        return false;
    m_path = path;
    m_size = size;
    // Whole frames per second, from 1 to 60: 29.97 becomes 30, 0 becomes 1.
    m_frameRate = std::clamp(int(std::lround(frameRate)), 1, 60);

    const AVCodec *encoder = avcodec_find_encoder(codecId);
    if (!encoder || avformat_alloc_output_context2(&m_output, nullptr, container, nullptr) < 0 || !m_output)
        return false;
    m_stream = avformat_new_stream(m_output, nullptr);
    m_codec = avcodec_alloc_context3(encoder);
    if (!m_stream || !m_codec)
        return false;
    m_codec->width = size.width;
    m_codec->height = size.height;
    m_codec->pix_fmt = pixelFormat;
    // One tick is one frame slot, so the pts computed in Run is a slot number.
    m_codec->time_base = AVRational{1, m_frameRate};
    m_codec->framerate = AVRational{m_frameRate, 1};
    m_codec->gop_size = m_frameRate * 2;
    // Without B-frames packets leave the encoder in the order the frames went in.
    m_codec->max_b_frames = 0;
    // A fixed quantiser: steady quality whatever the scene, as a document needs.
    m_codec->flags |= AV_CODEC_FLAG_QSCALE;
    m_codec->global_quality = FF_QP2LAMBDA * 3;
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(m_codec, encoder, nullptr) < 0)
        return false;
    // Taken after avcodec_open2, because opening the encoder can fill in extradata that the
    // container header needs.
    if (avcodec_parameters_from_context(m_stream->codecpar, m_codec) < 0)
        return false;
    // Only a request: the muxer may choose another base when the header is written, which is why
    // Drain rescales each packet.
    m_stream->time_base = m_codec->time_base;
    m_stream->avg_frame_rate = m_codec->framerate;

    m_picture = av_frame_alloc();
    if (!m_picture)
        return false;
    m_picture->format = pixelFormat;
    m_picture->width = size.width;
    m_picture->height = size.height;
    if (av_frame_get_buffer(m_picture, 0) < 0)
        return false;

    // The name is claimed first, atomically: an existing file (another recording, or a
    // file someone made under that name a moment ago) is never replaced.
    const int claimed = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (claimed < 0)
        return false;
    ::close(claimed);
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The explicit "file:" prefix keeps a colon in the path from being read as a protocol name.
    const std::string url = "file:" + path;
    const int opened = avio_open2(&m_output->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // The empty file was created by the claim above, so removing it destroys nobody else's
        // data.
        unlink(path.c_str());
        return false;
    }
    if (avformat_write_header(m_output, nullptr) < 0) {
        avio_closep(&m_output->pb);
        unlink(path.c_str());
        return false;
    }
    // From here on the file needs a trailer; Finish does nothing unless this is set.
    m_headerWritten = true;
    return true;
}

// There is one slot and no queue: a frame not yet taken is replaced, so a slow encoder costs
// frames but neither memory nor waiting in the capture thread. Turns and region are stored under
// the same lock, so they stay with their frame.
void Recorder::Offer(FramePtr frame, int quarterTurns, cv::Rect2d region)
{
    {
        std::lock_guard lock(m_mutex);
        m_offered = std::move(frame);
        m_offeredTurns = quarterTurns;
        m_offeredRegion = region;
    }
    m_wake.notify_one();
}

// May be called again, as the destructor does: the thread is then no longer joinable and Close
// finds null pointers. The join must come before Close, since the thread still writes the trailer
// through m_output.
void Recorder::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    Close();
}

// Slots follow the clock, not the frame count. At 15 frames per second a frame taken at 0.50 s
// gets pts 7, one at 0.52 s also gives 7 and is dropped, and one at 0.70 s gets 10; the gap simply
// shows the earlier frame longer.
void Recorder::Run()
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto lastCheck = start;
    int64_t lastPts = -1;
    while (true) {
        FramePtr frame;
        int turns = 0;
        cv::Rect2d region;
        {
            std::unique_lock lock(m_mutex);
            // The timeout lets the file check below run even when the camera delivers nothing.
            m_wake.wait_for(lock, std::chrono::milliseconds(250), [&] { return m_stopRequested || m_offered; });
            // Stopping comes before a waiting frame, which is then dropped.
            if (m_stopRequested)
                break;
            frame = std::move(m_offered);
            m_offered.reset();
            turns = m_offeredTurns;
            region = m_offeredRegion;
        }
        const auto now = Clock::now();
        // Writing into a file whose folder was removed would go nowhere.
        if (now - lastCheck >= std::chrono::milliseconds(500)) {
            lastCheck = now;
            // Linux lets writes to a deleted file succeed, so the encoder would never report this
            // loss.
            if (!Exists(m_path)) {
                m_failed = true;
                break;
            }
        }
        if (!frame)
            continue;
        const int64_t pts = int64_t(std::chrono::duration<double>(now - start).count() * m_frameRate);
        if (pts <= lastPts)
            continue; // faster than the file's rate: keep to one frame per slot
        if (!Encode(*frame, turns, region, pts)) {
            m_failed = true;
            break;
        }
        lastPts = pts;
    }
    // Reached however the loop ended, so the trailer is attempted after a failure too.
    Finish();
}

// The region is in pixels of the unturned frame. For a whole 1600x1200 frame turned once into a
// 1600x1200 recording, regionW is 1200 and regionH 1600, so fit is 0.75; the picture is resized to
// 1200x900, turned to 900x1200 and placed 350 pixels from the left.
bool Recorder::Encode(const Frame &frame, int quarterTurns, cv::Rect2d region, int64_t pts)
{
    const cv::Rect2d whole(0, 0, frame.Width(), frame.Height());
    // An empty region, or one wholly outside the frame, stands for the whole frame.
    region = region.area() > 0 ? (region & whole) : whole;
    if (region.area() <= 0)
        region = whole;
    const bool sideways = quarterTurns % 2 != 0;
    const double regionW = sideways ? region.height : region.width;
    const double regionH = sideways ? region.width : region.height;
    const double fit = std::min(m_size.width / regionW, m_size.height / regionH);
    double scale = 1.0;
    // A fit above 1 is capped, as enlarging is left to the resize below; `scale` then maps the
    // region onto the decoded picture.
    const cv::Mat decoded = frame.DecodeAtLeast(std::min(1.0, fit), scale);
    if (decoded.empty())
        return true; // a damaged frame is skipped, not fatal
    cv::Rect cut(int(region.x * scale), int(region.y * scale), int(region.width * scale), int(region.height * scale));
    cut &= cv::Rect(0, 0, decoded.cols, decoded.rows);
    if (cut.area() <= 0)
        return true;
    const int w = std::clamp(int(std::lround(regionW * fit)), 1, m_size.width);
    const int h = std::clamp(int(std::lround(regionH * fit)), 1, m_size.height);
    cv::Mat scaled;
    // The turn comes after the resize, so a sideways picture is resized with width and height
    // exchanged.
    cv::resize(decoded(cut), scaled, sideways ? cv::Size(h, w) : cv::Size(w, h), 0, 0, cv::INTER_AREA);
    scaled = imagefilters::Turn(scaled, quarterTurns);
    cv::Mat canvas(m_size.height, m_size.width, CV_8UC3, cv::Scalar::all(0));
    scaled.copyTo(canvas(cv::Rect((m_size.width - scaled.cols) / 2, (m_size.height - scaled.rows) / 2, scaled.cols,
                                  scaled.rows)));

    // The encoder may still hold a reference to the previous picture's data; this gives the frame
    // a buffer of its own when needed.
    if (av_frame_make_writable(m_picture) < 0)
        return false;
    m_sws = sws_getCachedContext(m_sws, m_size.width, m_size.height, AV_PIX_FMT_RGB24, m_size.width, m_size.height,
                                 AVPixelFormat(m_picture->format), SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_sws)
        return false;
    const uint8_t *planes[1] = {canvas.data};
    const int strides[1] = {int(canvas.step)};
    sws_scale(m_sws, planes, strides, 0, m_size.height, m_picture->data, m_picture->linesize);
    m_picture->pts = pts;
    if (avcodec_send_frame(m_codec, m_picture) < 0)
        return false;
    // Emptying the encoder after each frame keeps it ready to accept the next one.
    if (!Drain())
        return false;
    ++m_framesWritten;
    return true;
}

// Moves packets to the muxer until the encoder wants more input (EAGAIN) or, after the flush in
// Finish, has no more (EOF). Both are normal ends.
bool Recorder::Drain()
{
    AVPacket *packet = av_packet_alloc();
    if (!packet)
        return false;
    bool ok = true;
    while (true) {
        const int received = avcodec_receive_packet(m_codec, packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            break;
        if (received < 0) {
            ok = false;
            break;
        }
        // From frame slots to the stream's own ticks: pts 7 at 1/15 s becomes 467 when the stream
        // counts milliseconds.
        av_packet_rescale_ts(packet, m_codec->time_base, m_stream->time_base);
        packet->stream_index = m_stream->index;
        const int written = av_interleaved_write_frame(m_output, packet);
        av_packet_unref(packet);
        // Output is buffered, so a disk error may show in pb->error although the write call
        // returned success.
        if (written < 0 || (m_output->pb && m_output->pb->error < 0)) {
            m_writeFailed = true;
            ok = false;
            break;
        }
    }
    av_packet_free(&packet);
    return ok;
}

// The null frame tells the encoder to give up what it still holds, and Drain writes that before
// the trailer. Flushing is skipped after a write error.
void Recorder::Finish()
{
    if (!m_headerWritten || !m_output)
        return;
    if (!m_writeFailed) {
        avcodec_send_frame(m_codec, nullptr);
        Drain();
    }
    // After a write error this may fail too; what reached the disk stays readable.
    av_write_trailer(m_output);
    m_headerWritten = false;
}

// The output is closed first because avformat_free_context does not close pb. m_stream belongs to
// m_output and goes with it. The calls accept null, so a half-finished Open and a second Close are
// both fine.
void Recorder::Close()
{
    if (m_output && m_output->pb)
        avio_closep(&m_output->pb);
    avformat_free_context(m_output);
    m_output = nullptr;
    avcodec_free_context(&m_codec);
    av_frame_free(&m_picture);
    sws_freeContext(m_sws);
    m_sws = nullptr;
}
