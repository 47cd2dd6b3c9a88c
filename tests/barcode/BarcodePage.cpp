/*
 * Turns text into a barcode picture and sets it, rotated, on a larger page. The writer gives a
 * matrix of modules, which is painted as black squares on white; the result is then drawn centred
 * on a point of a page.
 */
#define ZX_USE_UTF8
#include "BarcodePage.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <QPainter>
#include <QTransform>

namespace barcodepage {

QImage RenderCode(const std::string &format, const std::string &utf8Text, int scale, int barHeight)
{
    using namespace ZXing;
    const BarcodeFormat barcodeFormat = BarcodeFormatFromString(format);
    const bool linear = BarcodeFormats(BarcodeFormat::LinearCodes).testFlag(barcodeFormat);
    BitMatrix matrix;
    try {
        MultiFormatWriter writer(barcodeFormat);
        writer.setEncoding(CharacterSet::UTF8).setMargin(linear ? 10 : 4);
        // Width 0 leaves the size to the writer, one matrix cell per module with the margin
        // included; enlarging happens below in whole pixels, so module edges stay sharp.
        matrix = writer.encode(utf8Text, 0, linear ? barHeight : 0);
    } catch (const std::exception &) {
        return {};
    }
    QImage code(matrix.width() * scale, matrix.height() * scale, QImage::Format_RGB32);
    code.fill(Qt::white);
    QPainter painter(&code);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            if (matrix.get(x, y))
                painter.fillRect(x * scale, y * scale, scale, scale, Qt::black);
    return code;
}

void Place(QImage &page, const QImage &code, int cx, int cy, double degrees)
{
    QPainter painter(&page);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(cx, cy);
    painter.rotate(degrees);
    // Drawing from minus half the size puts the picture's centre on the translated origin, so it
    // turns about (cx, cy).
    painter.drawImage(QPointF(-code.width() / 2.0, -code.height() / 2.0), code);
}

QImage WhitePage(int width, int height)
{
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    return page;
}

} // namespace barcodepage
