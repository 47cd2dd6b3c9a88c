#include "Gradients.h"

#include "DrawStyle.h"
#include "WidgetColours.h"

#include <QPainter>

#include <array>

std::vector<QRgb> GradientLineColours(QRgb from, QRgb to, int length, int step)
{
    std::vector<QRgb> lines;
    if (length <= 0)
        return lines;
    step = std::max(step, 1);
    lines.reserve(static_cast<size_t>(length));
    std::array<int, 3> c{qRed(from), qGreen(from), qBlue(from)};
    const std::array<int, 3> t{qRed(to), qGreen(to), qBlue(to)};
    for (int r = length; r > 0; r -= step) {
        const QRgb colour = qRgb(std::clamp(c[0], 0, 255), std::clamp(c[1], 0, 255), std::clamp(c[2], 0, 255));
        for (int k = 0; k < step && static_cast<int>(lines.size()) < length; ++k)
            lines.push_back(colour);
        // Integer division truncates towards zero in C++, which the look relies on.
        for (size_t i = 0; i < 3; ++i)
            c[i] += step * ((r / 2 + t[i] - c[i]) / r);
    }
    return lines;
}

namespace {

// Draws each run of equal lines with one fill: the bands repeat their colour for
// many lines, so a 1080-row gradient takes a few hundred fills, not 1080.
void FillLines(QPainter &painter, const QRect &rect, const std::vector<QRgb> &lines, Qt::Orientation along)
{
    const int n = static_cast<int>(lines.size());
    int start = 0;
    while (start < n) {
        int end = start + 1;
        while (end < n && lines[static_cast<size_t>(end)] == lines[static_cast<size_t>(start)])
            ++end;
        const QColor colour = QColor::fromRgb(lines[static_cast<size_t>(start)]);
        if (along == Qt::Vertical)
            painter.fillRect(QRect(rect.left(), rect.top() + start, rect.width(), end - start), colour);
        else
            painter.fillRect(QRect(rect.left() + start, rect.top(), end - start, rect.height()), colour);
        start = end;
    }
}

} // namespace

// Widgets paint into Qt's backing store, which is already an off-screen buffer
// copied to the screen in one piece, so the bands go straight into the painter.
void FillVerticalGradient(QPainter &painter, const QRect &rect, const DrawStyle &style, QRgb top, QRgb bottom)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    FillLines(painter, rect, GradientLineColours(top, bottom, rect.height(), style.step), Qt::Vertical);
}

void FillGlassGradient(QPainter &painter, const QRect &rect, const DrawStyle &style)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const int top = rect.top();
    const int bottom = rect.top() + rect.height(); // exclusive
    const int middle = (top + bottom) / 2;
    FillVerticalGradient(painter, QRect(rect.left(), top, rect.width(), middle - top), style,
                         colours::kGradientLight, colours::kGradientDark);
    FillVerticalGradient(painter, QRect(rect.left(), middle, rect.width(), bottom - middle), style,
                         colours::kGradientDark, colours::kGradientLight);
}

void FillHorizontalGradient(QPainter &painter, const QRect &rect, const DrawStyle &style)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    FillLines(painter, rect,
              GradientLineColours(colours::kGradientDark, colours::kGradientLight, rect.width(), style.step),
              Qt::Horizontal);
}
