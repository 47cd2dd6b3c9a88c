// Laying a photographed page flat: a 5-megapixel photograph (2592 x 1944) of a book
// page on a desk, curled up towards the spine, turned by 3 degrees and lit unevenly,
// laid flat by Tervio's page flattening and by Leptonica's dewarpSinglePage on the same
// photograph, in turns, several times each. Both start from the pixels in memory and
// end with the flat page in memory.
// Last line: RESULT flatten ratio=<Tervio's median / Leptonica's median>.
#include "PageFlattener.h"
#include "PagePhotographs.h"

#include <QGuiApplication>

#include <leptonica/allheaders.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

PIX *PixOf(const cv::Mat &rgb)
{
    PIX *pix = pixCreate(rgb.cols, rgb.rows, 32);
    for (int y = 0; y < rgb.rows; ++y) {
        l_uint32 *line = pixGetData(pix) + y * pixGetWpl(pix);
        const uchar *from = rgb.ptr(y);
        for (int x = 0; x < rgb.cols; ++x)
            composeRGBPixel(from[3 * x], from[3 * x + 1], from[3 * x + 2], line + x);
    }
    return pix;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    setLeptDebugOK(0);
    setMsgSeverity(L_SEVERITY_ERROR); // its notes on the models it tried

    pagephotos::Scene scene;
    scene.frame = {2592, 1944};
    scene.pageScale = 0.9;
    scene.degrees = 3;
    scene.rise = 0.2;
    const cv::Size size(1250, 1750);
    const pagephotos::PageText text = pagephotos::Compose(pagephotos::Script::Latin, 0, size, 34);
    const cv::Mat photo = pagephotos::Photograph({pagephotos::Print(text, size, 34)}, scene);
    PIX *pix = PixOf(photo);

    std::vector<double> ours, theirs;
    cv::Size ourSize;
    int theirWidth = 0, theirHeight = 0, theirModel = 0;
    for (int run = 0; run < 7; ++run) {
        auto start = std::chrono::steady_clock::now();
        const PageResult result = PageFlattener::Flatten(photo);
        ours.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (result.outcome != PageOutcome::Pages) {
            std::printf("flatten: no page: %s\n", result.Reason());
            return 1;
        }
        ourSize = result.pages[0].pixels.size();

        start = std::chrono::steady_clock::now();
        PIX *flat = nullptr;
        L_DEWARPA *dewarpa = nullptr;
        const l_int32 failed = dewarpSinglePage(pix, 0, 1, 1, 0, &flat, &dewarpa, 0);
        theirs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!failed && flat) {
            theirWidth = pixGetWidth(flat);
            theirHeight = pixGetHeight(flat);
            L_DEWARP *model = dewarpa ? dewarpaGetDewarp(dewarpa, 0) : nullptr;
            theirModel = model && model->vsuccess;
        }
        pixDestroy(&flat);
        dewarpaDestroy(&dewarpa);
    }
    pixDestroy(&pix);
    const double ourMedian = Median(ours), theirMedian = Median(theirs);
    std::printf("photograph %d x %d; Tervio's flat page %d x %d, Leptonica's %d x %d (%s)\n", photo.cols, photo.rows,
        ourSize.width, ourSize.height, theirWidth, theirHeight,
        theirModel ? "with a model" : "no model found, unchanged");
    std::printf("Tervio %.1f ms, Leptonica dewarpSinglePage %.1f ms (medians of %zu runs each, in turns)\n", ourMedian,
        theirMedian, ours.size());
    std::printf("RESULT flatten ratio=%.3f\n", ourMedian / theirMedian);
    return 0;
}
