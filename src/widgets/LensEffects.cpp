/*
 * Distorts a circular area of a picture by scaling each pixel's distance from the centre with a
 * power curve. Both functions start from a full copy, then overwrite pixels inside the circle
 * while reading from the source. One looks up a source pixel for each target, the other pushes
 * each source pixel to a target. Source and destination must be different objects, or writes would
 * change pixels still to be read.
 */
#include "LensEffects.h"

#include "imagekit/Picture.h"

#include <cmath>
#include <cstring>

namespace {

// Zero stands for an unsupported depth, such as 1 or 16 bits, and makes both callers return false.
int BytesPerPixel(const imagekit::Picture &picture)
{
    const int depth = picture.View().depth();
    return depth == 8 || depth == 24 || depth == 32 ? depth / 8 : 0;
}

// The rows and columns that can lie within `radius` of the centre, clipped to the picture.
struct Span
{
    int x0, x1, y0, y1; // inclusive
};

Span CircleSpan(const imagekit::Picture &picture, int radius, int cx, int cy)
{
    return Span{std::max(cx - radius, 0), std::min(cx + radius, picture.Width() - 1), std::max(cy - radius, 0),
                std::min(cy + radius, picture.Height() - 1)};
}

bool Inside(const imagekit::Picture &picture, long x, long y)
{
    return x >= 0 && y >= 0 && x < picture.Width() && y < picture.Height();
}

} // namespace

bool BulgeImage(const imagekit::Picture &source, imagekit::Picture &destination, int radius, int centreX, int centreY)
{
    destination = source;
    const int bpp = BytesPerPixel(source);
    if (!source.IsValid() || bpp == 0)
        return false;
    // Only the left and top limit the radius: with centre (30, 8), 20 becomes 8. The right and
    // bottom are left to the clipping in CircleSpan. A negative centre makes the radius negative,
    // which leaves the plain copy.
    if (centreX < radius || centreY < radius)
        radius = std::min(centreX, centreY);
    if (radius <= 0)
        return true;
    const double r = radius;
    const Span span = CircleSpan(source, radius, centreX, centreY);
    for (int y = span.y0; y <= span.y1; ++y) {
        uint8_t *row = destination.ScanLine(y);
        for (int x = span.x0; x <= span.x1; ++x) {
            const double dx = x - centreX;
            const double dy = y - centreY;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d <= 0 || d > r)
                continue;
            // The factor is at most 1, so the lookup falls nearer the centre. With r = 10, dx = 5
            // and dy = 0 it is about 0.87, and 4.35 floors to column +4; dx = -5 floors back to
            // -5.
            const double s = std::pow(d / r, 0.2);
            const long sx = static_cast<long>(std::floor(centreX + dx * s));
            const long sy = static_cast<long>(std::floor(centreY + dy * s));
            if (!Inside(source, sx, sy)) // a centre outside the picture
                continue;
            std::memcpy(row + x * bpp, source.ScanLine(static_cast<int>(sy)) + sx * bpp, static_cast<size_t>(bpp));
        }
    }
    return true;
}

bool PinchImage(const imagekit::Picture &source, imagekit::Picture &destination, int radius, int centreX, int centreY)
{
    destination = source;
    const int bpp = BytesPerPixel(source);
    if (!source.IsValid() || bpp == 0)
        return false;
    if (radius >= centreX || radius >= centreY)
        radius = std::min(centreX, centreY);
    if (radius <= 0)
        return true;
    const double r = radius;
    const Span span = CircleSpan(source, radius, centreX, centreY);
    for (int y = span.y0; y <= span.y1; ++y) {
        const uint8_t *row = source.ScanLine(y);
        for (int x = span.x0; x <= span.x1; ++x) {
            const double dx = x - centreX;
            const double dy = y - centreY;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d >= r)
                continue;
            // Targets are not hit evenly. With r = 10 on the centre's row, dx = 1 lands on the
            // centre pixel and replaces it, while dx = 9 lands on 8, so column +9 keeps its copied
            // pixel.
            const double s = std::pow(d / r, 0.1);
            const long tx = static_cast<long>(std::floor(centreX + dx * s));
            const long ty = static_cast<long>(std::floor(centreY + dy * s));
            if (!Inside(destination, tx, ty))
                continue;
            std::memcpy(destination.ScanLine(static_cast<int>(ty)) + tx * bpp, row + x * bpp, static_cast<size_t>(bpp));
        }
    }
    return true;
}
