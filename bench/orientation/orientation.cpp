// What showing pictures upright costs.
//  1. A 12-megapixel photograph as a phone held upright stores it (rows turned, EXIF
//     orientation 6), loaded upright as every reader of the program loads it, against
//     the same file loaded as stored: the turn's share of a load.
//  2. Which way up a page lies (PageOrientation::Measure) on an A4 page at 300 DPI,
//     against decoding that page from its JPEG: the measure's share of reading a scan.
// Rounds alternate; medians are compared.
// Usage: bench_orientation [rounds, default 7]
// Last line: RESULT orientation load_ratio=<upright / as stored> measure_ratio=<measure / decode>.
#include "PageOrientation.h"
#include "PagePhotographs.h"
#include "common/ExifJpeg.h"
#include "core/JpegCodec.h"
#include "core/PictureCodec.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class F> double Milliseconds(F &&work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

core::PixelView ViewOf(const cv::Mat &rgb)
{
    core::PixelView view;
    view.pixels = rgb.data;
    view.width = rgb.cols;
    view.height = rgb.rows;
    view.stride = rgb.step;
    view.format = rgb.channels() == 1 ? core::PixelFormat::Grey8 : core::PixelFormat::Rgb888;
    return view;
}

bool WriteFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir folder;

    // 1. A photograph of a page on a desk, 4032 x 3024 as the sensor stores it.
    pagephotos::Scene scene;
    scene.frame = {4032, 3024};
    const cv::Size size(1700, 2400);
    const cv::Mat photo = pagephotos::Photograph(
        {pagephotos::Print(pagephotos::Compose(pagephotos::Script::Latin, 1, size, 44), size, 44)}, scene);
    std::vector<uint8_t> jpeg;
    if (!core::EncodeJpeg(ViewOf(photo), 72, 72, 90, jpeg))
        return 2;
    const std::string phone = folder.filePath(QStringLiteral("phone.jpg")).toStdString();
    if (!WriteFile(phone, testsupport::WithExifOrientation(jpeg, 6)))
        return 2;
    std::vector<double> upright, stored;
    for (int round = 0; round < rounds; ++round) {
        core::PixelBuffer picture;
        upright.push_back(Milliseconds([&] { core::LoadPictureFile(phone, core::ImageType::None, picture); }));
        if (picture.Width() != 3024)
            return 2;
        stored.push_back(Milliseconds([&] {
            core::LoadPictureFile(phone, core::ImageType::None, picture, false, core::PixelOrder::AsStored);
        }));
    }
    const double uprightMs = Median(upright), storedMs = Median(stored);
    std::printf("12-megapixel photograph tagged to be turned: loaded upright %.1f ms, as stored %.1f ms\n", uprightMs,
        storedMs);

    // 2. An A4 page at 300 DPI, grey, as a scan.
    const cv::Size a4(2480, 3508);
    cv::Mat page = pagephotos::Print(pagephotos::Compose(pagephotos::Script::Latin, 2, a4, 46), a4, 46);
    cv::cvtColor(page, page, cv::COLOR_RGB2GRAY);
    std::vector<uint8_t> scan;
    if (!core::EncodeJpeg(ViewOf(page), 300, 300, 90, scan))
        return 2;
    std::vector<double> measure, decode;
    int turns = -1;
    for (int round = 0; round < rounds; ++round) {
        core::PixelBuffer decoded;
        decode.push_back(Milliseconds([&] { core::DecodePicture(scan.data(), scan.size(), core::ImageType::Jpeg, decoded); }));
        measure.push_back(Milliseconds([&] { turns = pageorientation::Measure(page).quarterTurns; }));
    }
    const double measureMs = Median(measure), decodeMs = Median(decode);
    std::printf("A4 page at 300 DPI: which way up %.1f ms (turns %d), decoding it %.1f ms\n", measureMs, turns, decodeMs);
    std::printf("RESULT orientation load_ratio=%.3f measure_ratio=%.3f\n", uprightMs / storedMs, measureMs / decodeMs);
    return 0;
}
