/*
 * Translates page size choices between enum, name and number, and computes a page with the
 * picture's place on it. PlacePictureOnPage chooses the page's sides and leaves scaling and
 * centring to Fit, except for the original size, which relies on the placement's default offsets
 * and scale.
 */
#include "PdfPageSize.h"

#include <algorithm>

namespace {

// Paper sizes in PDF units, portrait: A4 is 210 x 297 mm, Letter 8.5 x 11 inches.
constexpr double kMillimetre = 72.0 / 25.4;
constexpr double kA4Width = 210 * kMillimetre, kA4Height = 297 * kMillimetre;
constexpr double kLetterWidth = 8.5 * 72, kLetterHeight = 11 * 72;
constexpr int kUnstatedDpi = 96;

// The first row doubles as the fallback of PdfPageSizeName, so Original must stay first.
const struct
{
    PdfPageSize size;
    const char *name;
} kNames[] = {
    {PdfPageSize::Original, "original"},
    {PdfPageSize::A4, "a4"},
    {PdfPageSize::Letter, "letter"},
    {PdfPageSize::Resolution, "dpi"},
};

// The smaller ratio keeps both sides inside the page, and the spare room on the other axis is
// halved. A 1000 x 1000 picture on a 612 x 792 page gets scale 0.612, x 0 and y 90.
PdfPagePlacement Fit(double pageWidth, double pageHeight, int width, int height)
{
    PdfPagePlacement placement;
    placement.pageWidth = pageWidth;
    placement.pageHeight = pageHeight;
    placement.scale = std::min(pageWidth / width, pageHeight / height);
    placement.x = (pageWidth - width * placement.scale) / 2;
    placement.y = (pageHeight - height * placement.scale) / 2;
    return placement;
}

} // namespace

QString PdfPageSizeName(PdfPageSize size)
{
    for (const auto &row : kNames) {
        if (row.size == size)
            return QString::fromLatin1(row.name);
    }
    return QString::fromLatin1(kNames[0].name);
}

std::optional<PdfPageSize> PdfPageSizeOfName(const QString &name)
{
    for (const auto &row : kNames) {
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return row.size;
    }
    return std::nullopt;
}

PdfPageSize PdfPageSizeOfNumber(int number)
{
    for (const PdfPageSize size : kPdfPageSizes) {
        if (int(size) == number)
            return size;
    }
    return PdfPageSize::Original;
}

PdfPagePlacement PlacePictureOnPage(int width, int height, int dpiX, int dpiY, PdfPageSize size)
{
    const bool landscape = width > height;
    switch (size) {
    case PdfPageSize::A4:
        return landscape ? Fit(kA4Height, kA4Width, width, height) : Fit(kA4Width, kA4Height, width, height);
    case PdfPageSize::Letter:
        return landscape ? Fit(kLetterHeight, kLetterWidth, width, height)
                         : Fit(kLetterWidth, kLetterHeight, width, height);
    case PdfPageSize::Resolution: {
        // Each axis falls back on its own. With 600 x 600 pixels at 300 x 150 DPI the page is 144
        // x 288, the scale 0.24 and y 72.
        const double x = dpiX > 0 ? dpiX : kUnstatedDpi, y = dpiY > 0 ? dpiY : kUnstatedDpi;
        return Fit(width * 72.0 / x, height * 72.0 / y, width, height);
    }
    case PdfPageSize::Original:
    default:
        break;
    }
    PdfPagePlacement placement;
    placement.pageWidth = double(unsigned(width));
    placement.pageHeight = double(unsigned(height));
    return placement;
}
