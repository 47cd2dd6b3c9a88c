#include "ResolutionScale.h"

#include <utility>

std::optional<ScaleFactors> ResolutionScale(QSize chosen, QSize current, bool swap)
{
    if (chosen == current)
        return std::nullopt;
    // An engine reporting no size gives no scale to apply (and nothing to divide by).
    if (current.width() <= 0 || current.height() <= 0 || chosen.width() <= 0 || chosen.height() <= 0)
        return std::nullopt;
    ScaleFactors f{float(chosen.width()) / float(current.width()), float(chosen.height()) / float(current.height())};
    if (swap)
        std::swap(f.x, f.y);
    return f;
}
