#pragma once

#include "imagekit/Picture.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Small fixtures shared by the image kit tests.
namespace imagetest {

// The six colours of the 3 x 2 fixture, top row first: a b c / d e f.
inline const QRgb kFixture[2][3] = {
    {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
    {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(128, 64, 32)},
};
// Grey values used when the fixture has to be grey.
inline const int kGreyFixture[2][3] = {{10, 60, 110}, {160, 210, 250}};

// A 3 x 2 picture in one of the four pixel formats with six distinct pixels.
inline imagekit::Picture MakeFixture(QImage::Format format)
{
    QImage image(3, 2, format == QImage::Format_Indexed8 ? QImage::Format_Indexed8 : format);
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                table.append(kFixture[y][x]);
        image.setColorTable(table);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                image.setPixel(x, y, static_cast<uint>(y * 3 + x));
    } else {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                if (format == QImage::Format_Grayscale8)
                    image.scanLine(y)[x] = static_cast<uchar>(kGreyFixture[y][x]);
                else
                    image.setPixel(x, y, kFixture[y][x]);
            }
    }
    return imagekit::Picture(image);
}

// The colour the fixture has at (x, y) in the given format.
inline QRgb FixtureColour(QImage::Format format, int x, int y)
{
    if (format == QImage::Format_Grayscale8)
        return qRgb(kGreyFixture[y][x], kGreyFixture[y][x], kGreyFixture[y][x]);
    return kFixture[y][x];
}

// A picture of smooth gradients, distinct in each channel.
inline imagekit::Picture MakePhoto(int width, int height, bool grey)
{
    QImage image(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int r = (x * 255) / std::max(1, width - 1);
            const int g = (y * 255) / std::max(1, height - 1);
            const int b = ((x + y) * 255) / std::max(1, width + height - 2);
            if (grey) {
                row[x] = static_cast<uchar>((r + g + b) / 3);
            } else {
                row[3 * x] = static_cast<uchar>(r);
                row[3 * x + 1] = static_cast<uchar>(g);
                row[3 * x + 2] = static_cast<uchar>(b);
            }
        }
    }
    return imagekit::Picture(image);
}

// Mean absolute difference per channel between two pictures of the same size.
inline double MeanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double total = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int i = 0; i < x.width() * 3; ++i)
            total += std::abs(int(x.constScanLine(row)[i]) - int(y.constScanLine(row)[i]));
    return total / (double(x.width()) * x.height() * 3);
}

// True when both pictures have the same size and the same colours (alpha included).
inline bool SamePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

inline std::vector<uint8_t> Bytes(const QByteArray &data)
{
    return std::vector<uint8_t>(data.begin(), data.end());
}

} // namespace imagetest
