#pragma once

#include <QString>

#include <optional>

// How large the PDF writer makes a picture's page. Original: one pixel, one PDF unit
// (1/72 inch), the picture filling the page. A4 and Letter: the paper size, turned to
// landscape for a picture wider than high, with the picture as large as fits, its
// proportions kept, centred. Resolution: the picture's pixels divided by the dots per
// inch its file states, so a 2480 x 3508 scan at 300 DPI makes an A4 page.
// The numbers are what the settings file stores; the names what tervio-cli takes.
enum class PdfPageSize { Original = 0, A4 = 1, Letter = 2, Resolution = 3 };

inline constexpr PdfPageSize kPdfPageSizes[]
    = {PdfPageSize::Original, PdfPageSize::A4, PdfPageSize::Letter, PdfPageSize::Resolution};

// "original", "a4", "letter", "dpi".
QString PdfPageSizeName(PdfPageSize size);
std::optional<PdfPageSize> PdfPageSizeOfName(const QString &name);
// A stored number; anything else is Original.
PdfPageSize PdfPageSizeOfNumber(int number);

// A page and where its picture goes on it, in PDF units, origin at the lower left.
struct PdfPagePlacement
{
    double pageWidth = 0, pageHeight = 0;
    double x = 0, y = 0; // the picture's lower-left corner
    double scale = 1; // PDF units per pixel
};

// The page for a picture of width x height pixels stating dpiX x dpiY (a value of 0
// or less counts as 96, as a picture without a stated resolution is shown). A picture
// of unequal resolutions keeps its proportions in pixels and is fitted and centred in
// the page its resolutions give. Width and height must be positive.
PdfPagePlacement PlacePictureOnPage(int width, int height, int dpiX, int dpiY, PdfPageSize size);
