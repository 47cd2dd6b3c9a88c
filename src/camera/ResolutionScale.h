#pragma once

#include <QSize>

#include <optional>

// How much a photograph taken at the camera's current size is scaled so that it has
// the size of the resolution chosen on the option page.
struct ScaleFactors
{
    float x = 1.0f;
    float y = 1.0f;
};

// No scaling (nullopt) when the chosen size equals the current one or either size is
// empty; otherwise chosen / current for each axis as 32-bit floats, exchanged when
// swap is set (the engine reports a picture turned a quarter turn).
std::optional<ScaleFactors> ResolutionScale(QSize chosen, QSize current, bool swap);
