#pragma once

#include <QEvent>
#include <QObject>

#include <algorithm>
#include <vector>

// The middle value of a set of timings (the upper middle for an even count).
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Counts the paints a widget receives; install it as the widget's event filter.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
