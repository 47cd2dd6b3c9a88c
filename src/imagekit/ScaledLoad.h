#pragma once

#include <QImage>
#include <QString>

namespace imagekit {

// A copy of the picture file at path no larger than maxSide on its longer side, its
// proportions kept (a smaller picture keeps its size), for thumbnails and first
// looks. A JPEG is decoded at a reduced size by the decoder itself (1/2, 1/4 or 1/8 of
// its pixels), which for a large photograph costs a fraction of a full decode; other
// formats are decoded whole and scaled down. A null image when the file cannot be
// read as a picture. Plain function, any thread.
QImage LoadScaledPicture(const QString &path, int maxSide);

} // namespace imagekit
