#pragma once

namespace imagekit {
class Picture;
}

// Lens distortions that make the hover and pressed pictures of picture buttons from
// the normal picture. `destination` becomes a copy of `source` changed inside the
// circle of the given radius around (centreX, centreY) (column, row from the top);
// pixels outside the circle are never touched. Pictures of 8, 24 or 32 bits move whole
// pixels (alpha included). The radius is reduced so the circle fits above and left of
// the centre. Returns false, with destination a plain copy (or empty), when the source
// is empty or of an unsupported depth.

// Magnifies the middle: each pixel inside the circle takes the source pixel at
// (d / R)^0.2 of its distance from the centre. The centre pixel keeps its colour.
bool BulgeImage(const imagekit::Picture &source, imagekit::Picture &destination, int radius, int centreX, int centreY);

// Draws the picture towards the centre: each source pixel inside the circle moves to
// (d / R)^0.1 of its distance; rows are walked top to bottom, later pixels winning.
bool PinchImage(const imagekit::Picture &source, imagekit::Picture &destination, int radius, int centreX, int centreY);
