// Painting cost of the look: FillVerticalGradient over a 1920 x 1080 area and a full
// repaint of a tab strip with four pages, against a plain QPainter fillRect of the
// same area, interleaved in one process on the raster engine.
// Last line: RESULT paint ratio=<gradient time / fillRect time>.
#include "widgets/CTabCellView.h"
#include "widgets/CTabManager.h"
#include "widgets/DrawStyle.h"
#include "widgets/FontSubstitutes.h"
#include "widgets/Gradients.h"
#include "widgets/WidgetColours.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InstallFontSubstitutes();

    const QRect area(0, 0, 1920, 1080);
    QImage target(area.size(), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);

    CTabManager strip;
    strip.resize(area.size());
    for (const char *caption : {"预览", "属性", "文字识别", "条码"})
        strip.AddPage<CTabCellView>()->SetCaption(QString::fromUtf8(caption));

    const int rounds = 60;
    std::vector<double> plain, gradient, tabs;
    QElapsedTimer timer;
    for (int i = 0; i < rounds + 3; ++i) {
        timer.start();
        {
            QPainter painter(&target);
            painter.fillRect(area, QColor(180, 220, 255));
        }
        const double p = timer.nsecsElapsed() / 1e6;
        timer.start();
        {
            QPainter painter(&target);
            FillVerticalGradient(painter, area, DrawStyle{}, colours::kGradientLight, colours::kGradientDark);
        }
        const double g = timer.nsecsElapsed() / 1e6;
        timer.start();
        strip.render(&target);
        const double t = timer.nsecsElapsed() / 1e6;
        if (i >= 3) { // warm caches, fonts and the allocator first
            plain.push_back(p);
            gradient.push_back(g);
            tabs.push_back(t);
        }
    }
    const double plainMs = Median(plain), gradientMs = Median(gradient), tabsMs = Median(tabs);
    std::printf("area 1920x1080, %d rounds, medians\n", rounds);
    std::printf("plain fillRect:                 %.3f ms\n", plainMs);
    std::printf("FillVerticalGradient:           %.3f ms\n", gradientMs);
    std::printf("tab strip, four pages, repaint: %.3f ms\n", tabsMs);
    std::printf("RESULT paint ratio=%.3f\n", gradientMs / plainMs);
    return 0;
}
