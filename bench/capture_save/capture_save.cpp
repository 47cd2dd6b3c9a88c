// Photograph-to-file cost: one photograph of the capture session, click to result, of a
// 2592 x 1944 colour frame (the stand-in engine, JPEG quality 75, no resampling,
// written to disk without replacing anything) against a plain libjpeg-turbo encode of
// the same pixels to memory, interleaved in one process.
// Last line: RESULT capture_save ratio=<session photograph / plain encode>.
#include "camera/CameraEngine.h"
#include "capture/CaptureFileWriter.h"
#include "capture/CaptureSession.h"
#include "imagekit/Picture.h"
#include "common/BenchStats.h"
#include "platform/ProcessMemory.h"
#include "settings/CIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace {

size_t PlainEncode(const TvImage &image)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = image.width;
    cinfo.image_height = image.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.pixels + size_t(cinfo.next_scanline) * image.stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return size;
}

} // namespace

int main(int argc, char **argv)
{
    platform::KeepFreedMemoryForReuse(); // as the program does
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 15;

    CameraEngine engine;
    const QString enginePath = QCoreApplication::applicationDirPath() + QStringLiteral("/libTervioTestEngine.so");
    if (!engine.BindPath(enginePath)) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(enginePath));
        return 1;
    }
    auto configure = reinterpret_cast<void (*)(int, int, int, int, int, int, int)>(
        engine.Library().Symbol("TestEngine_Configure"));
    configure(2592, 1944, 3, 2592, 1944, 0, 0);
    const TvDevice device = engine.CreateVideoDevice(0, 0, nullptr);
    const TvImage *frame = engine.GetImageFromCam(device, 2, 0, 200, 75, 0);

    // Photographs go to real disk next to the user's cache, like the program's would.
    QTemporaryDir dir(QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/capture_save-XXXXXX"));
    settings::CIniFile ini(dir.path() + QStringLiteral("/QLTX.ini"));
    CaptureSession session(ini, engine);
    CaptureOptions options; // colour JPEG, quality 75, 200 DPI, no resampling
    options.pictureFolder = dir.path();
    options.namingMethod = 2;
    session.SetOptions(options);
    session.SetDevice(device);
    PhotographOutcome last;
    QObject::connect(&session, &CaptureSession::PhotographDone, [&last](const PhotographOutcome &o) { last = o; });

    // The file commit alone, on the same pixels, for reading the difference.
    const imagekit::Picture still = imagekit::Picture::Borrow(frame->pixels, frame->width, frame->height, frame->stride,
                                                              frame->channels, 200, 200);
    std::vector<double> plain, take, commit;
    QElapsedTimer timer;
    size_t plainBytes = 0;
    for (int i = 0; i < rounds + 2; ++i) {
        timer.start();
        plainBytes = PlainEncode(*frame);
        const double p = timer.nsecsElapsed() / 1e6;
        timer.start();
        session.Photograph(false);
        session.WaitForIdle();
        const double t = timer.nsecsElapsed() / 1e6;
        if (!last.Saved()) {
            std::fprintf(stderr, "photograph not saved: %s\n", qPrintable(CaptureFailureText(last.failure)));
            return 1;
        }
        QFile::remove(last.paths[0]);
        timer.start();
        const CommittedFile file =
            CommitPhotograph(still, dir.path() + QStringLiteral("/alone.jpg"), [] { return QString(); });
        commit.push_back(timer.nsecsElapsed() / 1e6);
        QFile::remove(file.path);
        if (i >= 2) { // the first rounds warm caches and the allocator
            plain.push_back(p);
            take.push_back(t);
        }
    }
    const double plainMs = Median(plain), takeMs = Median(take);
    std::printf("frame 2592x1944 RGB, quality 75, %d rounds\n", rounds);
    std::printf("plain libjpeg-turbo encode to memory: %.2f ms (%zu bytes)\n", plainMs, plainBytes);
    std::printf("session photograph to disk:           %.2f ms\n", takeMs);
    std::printf("  the file commit alone:              %.2f ms\n", Median(commit));
    std::printf("RESULT capture_save ratio=%.3f\n", takeMs / plainMs);
    return 0;
}
