/*
 * Opens a video file under tight limits and yields its frames one at a time, beginning again when
 * the end is reached. Next drives everything: MJPEG packets are copied out as they are, while
 * packets of other codecs go to the decoder and come back through ReceiveDecoded as RGB. At the
 * end of the file the decoder is drained first, and then Rewind seeks back and resets the state of
 * the pass. The frame count of the pass serves both as a clock for frames without timestamps and
 * as the guard against looping over a file that yields nothing.
 */
#include "VideoFileReader.h"

#include "Frame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <mutex>

namespace {

// Ordinary containers a user might hold a video in. Playlists (HLS, concat), image
// sequences and anything that opens further files or URLs are left out on purpose.
constexpr const char *kContainerWhitelist = "mov,matroska,avi,asf,mpeg,mpegts,mjpeg,mpjpeg,flv,ogg,m4v,h264,hevc";

// The log level belongs to the whole process, so it is set once, even if several threads open
// readers together.
void QuietFfmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

} // namespace

std::unique_ptr<VideoFileReader> VideoFileReader::Open(const std::string &path)
{
    QuietFfmpeg();
    // A FIFO or a device node would block the open; only regular files are read.
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;

    // From here on the reader owns whatever has been allocated, so an early return needs no
    // cleanup: the destructor's FFmpeg calls accept members that are still null.
    std::unique_ptr<VideoFileReader> reader(new VideoFileReader);
    reader->m_format = avformat_alloc_context();
    if (!reader->m_format)
        return nullptr;
    // The context frees this string itself, so it must be a copy from FFmpeg's allocator. It is
    // set before the open because the container is probed there.
    reader->m_format->format_whitelist = av_strdup(kContainerWhitelist);
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // "file:" keeps a colon in the path from being read as a protocol name.
    const std::string url = "file:" + path;
    const int opened = avformat_open_input(&reader->m_format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        reader->m_format = nullptr; // freed by avformat_open_input on failure
        return nullptr;
    }
    if (avformat_find_stream_info(reader->m_format, nullptr) < 0)
        return nullptr;
    const AVCodec *decoder = nullptr;
    reader->m_stream = av_find_best_stream(reader->m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (reader->m_stream < 0 || !decoder)
        return nullptr;
    AVStream *stream = reader->m_format->streams[reader->m_stream];
    const AVCodecParameters *parameters = stream->codecpar;
    // Sizes come from the file, so they are bounded before buffers are made from them: 1 to 16384
    // a side, and at most kMaxFramePixels together.
    if (parameters->width <= 0 || parameters->height <= 0 || parameters->width > 16384 ||
        parameters->height > 16384 || int64_t(parameters->width) * parameters->height > kMaxFramePixels)
        return nullptr;
    reader->m_width = parameters->width;
    reader->m_height = parameters->height;
    reader->m_output = {reader->m_width, reader->m_height};
    reader->m_timeBase = av_q2d(stream->time_base);
    reader->m_startTime = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    // The average rate is preferred, with r_frame_rate as the substitute. A rate outside 1 to 120
    // leaves the default of 25: 30000/1001 gives about 29.97, but 1000/1 is ignored.
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        const double fps = av_q2d(rate);
        if (fps >= 1.0 && fps <= 120.0)
            reader->m_frameRate = fps;
    }

    reader->m_codec = avcodec_alloc_context3(decoder);
    if (!reader->m_codec || avcodec_parameters_to_context(reader->m_codec, parameters) < 0)
        return nullptr;
    reader->m_codec->thread_count = 2;
    if (avcodec_open2(reader->m_codec, decoder, nullptr) < 0)
        return nullptr;
    reader->m_packet = av_packet_alloc();
    reader->m_frame = av_frame_alloc();
    if (!reader->m_packet || !reader->m_frame)
        return nullptr;
    // MJPEG frames are plain JPEG pictures: libjpeg-turbo decodes them faster than the
    // generic path and can decode at a reduced scale for the preview.
    reader->m_passJpeg = parameters->codec_id == AV_CODEC_ID_MJPEG;
    return reader;
}

VideoFileReader::~VideoFileReader()
{
    sws_freeContext(m_sws);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
}

// Subtracting the start time makes a pass begin near zero: with a time base of 1/90000 and a start
// of 9000, timestamp 99000 gives 1.0 second. Without a timestamp the frames already delivered are
// counted instead, so after 50 frames at 25 per second the answer is 2.0.
double VideoFileReader::SecondsOf(int64_t timestamp) const
{
    if (timestamp == AV_NOPTS_VALUE)
        return double(m_framesThisPass) / m_frameRate;
    return double(timestamp - m_startTime) * m_timeBase;
}

bool VideoFileReader::Rewind()
{
    const int64_t start = m_startTime;
    if (av_seek_frame(m_format, m_stream, start, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(m_format, m_stream, INT64_MIN, start, start, 0) < 0)
        return false;
    // A drained decoder takes no more packets until it is flushed, and frames left from the old
    // position would otherwise leak into the new pass.
    avcodec_flush_buffers(m_codec);
    m_draining = false;
    m_newPass = true;
    m_framesThisPass = 0;
    return true;
}

bool VideoFileReader::ReceiveDecoded(Item &item)
{
    // Needing more input, being fully drained and failing all answer false alike; Next then
    // decides whether to feed another packet or rewind.
    if (avcodec_receive_frame(m_codec, m_frame) != 0)
        return false;
    const int width = m_output.width > 0 ? m_output.width : m_frame->width;
    const int height = m_output.height > 0 ? m_output.height : m_frame->height;
    // The scaler is reused while its parameters stay the same and rebuilt when the frame size,
    // pixel format or output size changes, even in mid-file.
    m_sws = sws_getCachedContext(m_sws, m_frame->width, m_frame->height, AVPixelFormat(m_frame->format), width,
                                 height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_sws || m_frame->width <= 0 || m_frame->height <= 0) {
        av_frame_unref(m_frame);
        return false;
    }
    // A fresh matrix for each frame, because cv::Mat shares its pixels on assignment: reusing one
    // would overwrite frames the caller still holds.
    cv::Mat rgb(height, width, CV_8UC3);
    uint8_t *planes[4] = {rgb.data, nullptr, nullptr, nullptr};
    int strides[4] = {int(rgb.step), 0, 0, 0};
    sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides);
    item.rgb = rgb;
    item.jpeg.reset();
    item.seconds = SecondsOf(m_frame->best_effort_timestamp);
    av_frame_unref(m_frame);
    return true;
}

bool VideoFileReader::Next(Item &item)
{
    // Bounded, so a file of nothing but undecodable packets cannot spin forever.
    for (int attempt = 0; attempt < 100000; ++attempt) {
        // Decoded frames are collected before more input is sent, since one packet can release
        // several frames and a full decoder refuses new packets.
        if (!m_passJpeg && ReceiveDecoded(item)) {
            item.firstOfPass = m_newPass;
            m_newPass = false;
            ++m_framesThisPass;
            return true;
        }
        const int read = m_draining ? AVERROR_EOF : av_read_frame(m_format, m_packet);
        if (read < 0) {
            if (!m_passJpeg && !m_draining) {
                // A null packet tells the decoder that input has ended, so it releases the frames
                // it held back for reordering. Later rounds collect them without reading the file
                // again.
                m_draining = true;
                avcodec_send_packet(m_codec, nullptr);
                continue;
            }
            // A pass without a single frame ends the reading. Rewind sets the count to zero, so
            // this also stops a file whose second pass yields nothing.
            if (m_framesThisPass == 0 || !Rewind())
                return false;
            continue;
        }
        if (m_packet->stream_index != m_stream || m_packet->size <= 0) {
            av_packet_unref(m_packet);
            continue;
        }
        if (m_passJpeg) {
            // The bytes are copied because the packet's own data is given up by the unref below.
            item.jpeg = std::make_shared<const std::vector<uint8_t>>(m_packet->data, m_packet->data + m_packet->size);
            item.rgb.release();
            item.seconds = SecondsOf(m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts);
            item.firstOfPass = m_newPass;
            m_newPass = false;
            ++m_framesThisPass;
            av_packet_unref(m_packet);
            return true;
        }
        avcodec_send_packet(m_codec, m_packet);
        av_packet_unref(m_packet);
    }
    return false;
}
