// Preview cost: the engine (libZadidIrur.so, loaded as the program loads it) playing a
// 1920 x 1080 MJPEG video through its file source into a 960 x 540 preview area, with a
// host that copies every presented frame as the program does. Measured: frames
// presented per second and the process's CPU time per presented frame, against a plain
// libjpeg-turbo decode of the same frames at full size.
// Last line: RESULT preview ratio=<engine CPU per frame / plain decode CPU per frame>.
#include "Frame.h"
#include "ZadidIrur.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// 90 frames at 30 per second make a clip of 3 seconds. MakeFrames needs kFrames to be at most 174:
// the page moves 3 pixels a frame, and from i = 174 its right edge, 500 + 3 * 174 + 900 = 1922,
// would lie outside the 1920-pixel frame.
constexpr int kWidth = 1920, kHeight = 1080, kFrames = 90, kRate = 30;

// The clock adds up the CPU time of every thread in the process, so work on the engine's own
// threads counts, while time the main thread sleeps costs nothing.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// A page of print sliding slowly across a desk, so every frame differs.
std::vector<std::vector<uint8_t>> MakeFrames()
{
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < kFrames; ++i) {
        cv::Mat frame(kHeight, kWidth, CV_8UC3, cv::Scalar(62, 48, 38));
        const cv::Rect page(500 + i * 3, 60, 900, 960);
        frame(page).setTo(cv::Scalar(240, 238, 232));
        for (int y = page.y + 80; y < page.y + page.height - 80; y += 30)
            cv::putText(frame, "Tervio preview benchmark 0123456789", cv::Point(page.x + 60, y),
                        cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar(30, 30, 30), 2);
        std::vector<uint8_t> jpeg;
        EncodeJpegFrame(frame, 85, jpeg);
        frames.push_back(std::move(jpeg));
    }
    return frames;
}

// The frames are JPEG already, so no encoder is opened: the stream's parameters are filled in by
// hand and each JPEG goes into one packet unchanged.
bool WriteAvi(const std::string &path, const std::vector<std::vector<uint8_t>> &frames)
{
    AVFormatContext *output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "avi", path.c_str()) < 0)
        return false;
    AVStream *stream = avformat_new_stream(output, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_MJPEG;
    stream->codecpar->width = kWidth;
    stream->codecpar->height = kHeight;
    stream->time_base = AVRational{1, kRate};
    // The header is written only once the file is open, and a failure here skips the packet loop
    // and the trailer but still reaches the cleanup below.
    bool ok = avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(output, nullptr) >= 0;
    for (int i = 0; ok && i < int(frames.size()); ++i) {
        AVPacket *packet = av_packet_alloc();
        av_new_packet(packet, int(frames[size_t(i)].size()));
        std::memcpy(packet->data, frames[size_t(i)].data(), frames[size_t(i)].size());
        packet->pts = packet->dts = i;
        packet->duration = 1;
        // Each JPEG decodes without its neighbours, so every packet is a key frame.
        packet->flags |= AV_PKT_FLAG_KEY;
        packet->stream_index = stream->index;
        // Writing the header may replace the stream's time base, so times counted in frames are
        // converted to the one in force; frame 45 stays at 1.5 seconds.
        av_packet_rescale_ts(packet, AVRational{1, kRate}, stream->time_base);
        // This call takes over the packet's data even when it fails, which leaves only the empty
        // packet to free.
        ok = av_interleaved_write_frame(output, packet) >= 0;
        av_packet_free(&packet);
    }
    ok = ok && av_write_trailer(output) >= 0;
    avio_closep(&output->pb);
    avformat_free_context(output);
    return ok;
}

struct Host {
    std::atomic<int> presented{0};
    std::vector<uint8_t> copy;
    // Messages from the engine are ignored; only presented frames matter here.
    static void Post(void *, int, intptr_t, const char *) {}
    // Runs while main sleeps, so the counter is atomic; the copy needs no lock because main never
    // reads it.
    static void Present(void *host, const uint8_t *rgb, int width, int height, int stride)
    {
        auto *self = static_cast<Host *>(host);
        self->copy.resize(size_t(width) * height * 3);
        // Rows are copied one at a time because stride may exceed width * 3; the copy is packed,
        // 2880 bytes a row at a width of 960.
        for (int y = 0; y < height; ++y)
            std::memcpy(self->copy.data() + size_t(y) * width * 3, rgb + size_t(y) * stride, size_t(width) * 3);
        ++self->presented;
    }
};

std::string ProgramFolder()
{
    char path[4096];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string folder(path, size_t(n));
    return folder.substr(0, folder.find_last_of('/'));
}

} // namespace

int main()
{
    const auto frames = MakeFrames();
    std::string pattern = (std::filesystem::temp_directory_path() / "tervio-bench-preview-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data())) {
        std::printf("preview: cannot make a temporary folder\n");
        return 1;
    }
    const std::string folder = pattern;
    const std::string video = folder + "/clip.avi";
    if (!WriteAvi(video, frames)) {
        std::printf("preview: cannot write the test video\n");
        return 1;
    }

    void *engine = dlopen((ProgramFolder() + "/libZadidIrur.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!engine) {
        std::printf("preview: cannot load libZadidIrur.so\n");
        return 1;
    }
    auto create = reinterpret_cast<decltype(&CreateVideoDevice)>(dlsym(engine, "CreateVideoDevice"));
    auto position = reinterpret_cast<decltype(&SetVideoPos)>(dlsym(engine, "SetVideoPos"));
    auto start = reinterpret_cast<decltype(&StartPreview)>(dlsym(engine, "StartPreview"));
    auto close = reinterpret_cast<decltype(&CloseVideoDevice)>(dlsym(engine, "CloseVideoDevice"));
    // Set before the device is created, so that the engine can find the clip as its source from
    // its first call on.
    setenv("TERVIO_CAMERA_SOURCE", video.c_str(), 1);
    Host host;
    TvWindow window{&host, &Host::Post, &Host::Present};
    const TvDevice device = create(0, 0, &window);
    position(device, 0, 0, 960, 540);
    start(device);
    // The first second is left out of the figures, so start-up work does not weigh on the cost per
    // frame.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int firstFrame = host.presented;
    const double firstCpu = CpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(6));
    const int presented = host.presented - firstFrame;
    const double engineCpu = CpuSeconds() - firstCpu;
    // The elapsed time is measured because a sleep may last longer than asked; 180 frames in 6.0
    // seconds give 30 per second.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // Closed before the plain decode: CpuSeconds covers the whole process, so an engine still
    // playing would be charged to the reference.
    close(device);

    // The same frames decoded plainly, full size.
    double plainCpu = 0;
    int decoded = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (const auto &jpeg : frames) {
            cv::Mat rgb;
            // Only the decode lies between the two readings; rgb starts empty for each frame, so
            // allocating its pixels is included.
            const double before = CpuSeconds();
            DecodeJpegFrame(jpeg.data(), jpeg.size(), 1, rgb);
            plainCpu += CpuSeconds() - before;
            ++decoded;
        }
    }
    // rmdir removes only an empty folder, so the clip has to go first.
    unlink(video.c_str());
    rmdir(folder.c_str());
    // Both counts are divisors below.
    if (presented == 0 || decoded == 0) {
        std::printf("preview: nothing was presented\n");
        return 1;
    }
    // All CPU time in the interval is shared among the presented frames, so work on a frame that
    // was never presented raises this figure.
    const double enginePerFrame = engineCpu / presented;
    const double plainPerFrame = plainCpu / decoded;
    std::printf("video 1920 x 1080 MJPEG at %d fps, preview area 960 x 540\n", kRate);
    std::printf("presented %.1f frames per second\n", presented / wall);
    std::printf("engine CPU per presented frame %.2f ms (decode, scale, present, host copy)\n", enginePerFrame * 1e3);
    std::printf("plain libjpeg-turbo full decode %.2f ms per frame\n", plainPerFrame * 1e3);
    std::printf("RESULT preview ratio=%.2f\n", enginePerFrame / plainPerFrame);
    return 0;
}
