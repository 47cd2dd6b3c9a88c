/*
 * Stretches by table lookup: the target is cut to the clip, NearestMap then works out one source
 * column for each visible column and one source row for each visible row, and the pixel loops only
 * follow these two tables. Sources outside the five directly read formats are converted first.
 * Output is always 32 bits a pixel, so one row layout serves every case.
 */
#include "NearestStretch.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace preview {

namespace {

// For each visible target position, counted from `first` in a span of `length` target
// pixels, the source pixel under its centre.
std::vector<int> NearestMap(int first, int count, int length, int sourceLength)
{
    std::vector<int> map(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int64_t t = first + i;
        // The pixel centre (t + 0.5) is doubled to stay in whole numbers, and 64 bits keep the
        // product from overflowing. Stretching 3 source pixels over 6, t = 2 gives 5 * 3 / 12 = 1
        // and t = 5 gives 11 * 3 / 12 = 2.
        const int64_t s = ((2 * t + 1) * sourceLength) / (2 * int64_t(length));
        map[static_cast<size_t>(i)] = static_cast<int>(std::min<int64_t>(s, sourceLength - 1));
    }
    return map;
}

} // namespace

QImage StretchNearest(const QImage &source, const QRect &target, const QRect &clip)
{
    const QRect visible = target.intersected(clip);
    if (source.isNull() || visible.isEmpty())
        return {};
    QImage converted;
    const QImage *from = &source;
    switch (source.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Indexed8:
    case QImage::Format_RGB888:
    case QImage::Format_ARGB32:
    case QImage::Format_RGB32:
        break;
    default:
        converted = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (converted.isNull())
            return {};
        // The converted image is a local of the whole function, so the pointer stays valid through
        // the pixel loops.
        from = &converted;
        break;
    }
    // An indexed image counts as having alpha when its colour table holds a colour that is not
    // opaque.
    const bool alpha = from->format() == QImage::Format_ARGB32
        || (from->format() == QImage::Format_Indexed8 && from->hasAlphaChannel());
    QImage out(visible.size(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const std::vector<int> columns =
        NearestMap(visible.left() - target.left(), visible.width(), target.width(), from->width());
    const std::vector<int> rows =
        NearestMap(visible.top() - target.top(), visible.height(), target.height(), from->height());

    // Grey and palette pixels go through a table of 256 colours.
    std::array<QRgb, 256> lookup {};
    if (from->format() == QImage::Format_Grayscale8) {
        for (int i = 0; i < 256; ++i)
            lookup[static_cast<size_t>(i)] = qRgb(i, i, i);
    } else if (from->format() == QImage::Format_Indexed8) {
        // A palette may have fewer than 256 entries; pixel values past its end come out opaque
        // black.
        lookup.fill(qRgb(0, 0, 0));
        const QList<QRgb> table = from->colorTable();
        for (qsizetype i = 0; i < table.size() && i < 256; ++i)
            lookup[static_cast<size_t>(i)] = table[i] | (alpha ? 0 : 0xff000000u);
    }

    const size_t rowBytes = static_cast<size_t>(out.width()) * 4;
    for (int y = 0; y < out.height(); ++y) {
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        // Zoomed in, neighbouring rows often show the same source row.
        if (y > 0 && rows[static_cast<size_t>(y)] == rows[static_cast<size_t>(y - 1)]) {
            std::memcpy(dst, out.constScanLine(y - 1), rowBytes);
            continue;
        }
        const uchar *src = from->constScanLine(rows[static_cast<size_t>(y)]);
        const int width = out.width();
        switch (from->format()) {
        case QImage::Format_RGB888:
            for (int x = 0; x < width; ++x) {
                const uchar *p = src + 3 * static_cast<size_t>(columns[static_cast<size_t>(x)]);
                dst[x] = 0xff000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            }
            break;
        case QImage::Format_Grayscale8:
        case QImage::Format_Indexed8:
            for (int x = 0; x < width; ++x)
                dst[x] = lookup[src[columns[static_cast<size_t>(x)]]];
            break;
        default: { // 32 bits a pixel
            const QRgb *p = reinterpret_cast<const QRgb *>(src);
            // Without alpha the top byte of a source pixel carries no meaning, so it is set to
            // opaque; with alpha it passes through unchanged.
            for (int x = 0; x < width; ++x)
                dst[x] = p[columns[static_cast<size_t>(x)]] | (alpha ? 0 : 0xff000000u);
            break;
        }
        }
    }
    return out;
}

} // namespace preview
