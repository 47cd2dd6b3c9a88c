#pragma once

#include <QImage>
#include <QString>

#include <string>

// Test pictures of barcodes made with ZXing-cpp's writer: a code drawn onto a white
// page, turned by a small angle, as a camera would photograph a printed page.
namespace barcodepage {

// The code as black modules on white, each module `scale` pixels, with a quiet zone.
// Linear codes get `barHeight` modules of height. Null image when the writer refuses.
QImage RenderCode(const std::string &format, const std::string &utf8Text, int scale, int barHeight = 40);

// Draws code onto page (RGB32) with its centre at (cx, cy), turned by degrees.
void Place(QImage &page, const QImage &code, int cx, int cy, double degrees);

QImage WhitePage(int width, int height);

} // namespace barcodepage
