#define ZX_USE_UTF8
#include "MatrixCodeReader.h"

#include "AztecReader.h"
#include "FoundCodeBox.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <future>
#include <vector>

namespace {

using namespace ZXing;

// The part of a black-and-white picture that holds its black pixels, widened by
// kInkMargin on every side (within the picture): a code, with the quiet zone it needs,
// lies inside it, and everything outside it is white. Empty when nothing is black.
constexpr int kInkMargin = 64;

struct Part
{
    int left = 0, top = 0, right = 0, bottom = 0;   // right and bottom exclusive
    bool Empty() const { return right <= left || bottom <= top; }
};

Part InkedPart(const GreyView &view)
{
    Part ink{view.width, view.height, 0, 0};
    std::vector<uint8_t> inkedColumns(size_t(view.width), 0);
    for (int y = 0; y < view.height; ++y) {
        const uint8_t *row = view.pixels + ptrdiff_t(y) * view.stride;
        if (!std::memchr(row, 0, size_t(view.width)))
            continue;
        ink.top = std::min(ink.top, y);
        ink.bottom = y + 1;
        for (int x = 0; x < view.width; ++x)
            inkedColumns[size_t(x)] |= row[x] == 0;
    }
    if (ink.bottom == 0)
        return {};
    for (int x = 0; x < view.width; ++x)
        if (inkedColumns[size_t(x)]) {
            ink.left = std::min(ink.left, x);
            ink.right = x + 1;
        }
    return {std::max(ink.left - kInkMargin, 0), std::max(ink.top - kInkMargin, 0),
            std::min(ink.right + kInkMargin, view.width), std::min(ink.bottom + kInkMargin, view.height)};
}

// The picture reduced by 3 in both directions, each pixel the rounded-down mean of
// its 3 x 3 block plus one half, which is how ZXing-cpp makes the reduced copies it
// searches when asked to try downscaled pictures. Rows are summed in one sweep each
// so that the compiler can work on many columns at once.
struct Reduced
{
    std::vector<uint8_t> pixels;
    GreyView view;
};

Reduced ReduceByThree(const GreyView &source)
{
    Reduced reduced;
    const int width = source.width / 3, height = source.height / 3;
    reduced.pixels.resize(size_t(width) * size_t(height));
    std::vector<uint16_t> sums(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        // Column sums of the three rows, then three neighbouring column sums.
        const uint8_t *r0 = source.pixels + ptrdiff_t(3 * y) * source.stride;
        const uint8_t *r1 = r0 + source.stride;
        const uint8_t *r2 = r1 + source.stride;
        const int columns = width * 3;
        for (int x = 0; x < columns; ++x)
            sums[size_t(x)] = uint16_t(r0[x] + r1[x] + r2[x]);
        uint8_t *to = reduced.pixels.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const unsigned sum = 4u + sums[size_t(3 * x)] + sums[size_t(3 * x + 1)] + sums[size_t(3 * x + 2)];
            to[x] = uint8_t(sum / 9u);
        }
    }
    reduced.view = {reduced.pixels.data(), width, height, width};
    return reduced;
}

// What the reads of one search found: ZXing-cpp's codes, and the Aztec codes, which
// the library decodes itself (see AztecReader).
struct Reads
{
    Results results;
    std::vector<FoundCode> aztec;
};

void Move(Reads &reads, int dx, int dy)
{
    for (Result &result : reads.results) {
        Position position = result.position();
        for (PointI &point : position)
            point = point + PointI(dx, dy);
        result.setPosition(position);
    }
    for (FoundCode &code : reads.aztec) {
        code.x += dx;
        code.right += dx;
        code.y += dy;
        code.bottom += dy;
    }
}

void Enlarge(Reads &reads, int scale)
{
    for (Result &result : reads.results)
        result.setPosition(Scale(result.position(), scale));
    for (FoundCode &code : reads.aztec) {
        code.x *= scale;
        code.right *= scale;
        code.y *= scale;
        code.bottom *= scale;
    }
}


// Whether two readings of an Aztec code are the same code at the same place: the same
// content, the middle of one within the other's box.
bool SameAztec(const FoundCode &a, const FoundCode &b)
{
    const int cx = (b.x + b.right) / 2, cy = (b.y + b.bottom) / 2;
    return a.bytes == b.bytes && cx >= a.x && cx < std::max(a.right, a.x + 1) && cy >= a.y && cy < std::max(a.bottom, a.y + 1);
}

void AddUnlessKnown(std::vector<FoundCode> &into, std::vector<FoundCode> more)
{
    for (FoundCode &code : more)
        if (std::none_of(into.begin(), into.end(), [&code](const FoundCode &other) { return SameAztec(other, code); }))
            into.push_back(std::move(code));
}

// Reads the view as ZXing-cpp's ReadBarcodes does with these hints, but with Aztec
// codes read by AztecReader: at the view's own scale, and, when the hints ask for
// reduced copies, in each copy ZXing-cpp would make (reduced by 3 while the longer
// side exceeds its threshold).
Reads ReadOne(const GreyView &view, DecodeHints hints)
{
    Reads reads;
    const bool aztec = hints.formats().testFlag(BarcodeFormat::Aztec);
    BarcodeFormats others;
    for (BarcodeFormat format : {BarcodeFormat::QRCode, BarcodeFormat::MicroQRCode, BarcodeFormat::DataMatrix,
                                 BarcodeFormat::PDF417, BarcodeFormat::MaxiCode})
        if (hints.formats().testFlag(format))
            others |= format;
    // No format at all would read every one.
    if (!others.empty()) {
        hints.setFormats(others);
        const ImageView image(view.pixels, view.width, view.height, ImageFormat::Lum, view.stride);
        reads.results = ReadBarcodes(image, hints);
    }
    if (!aztec)
        return reads;
    reads.aztec = AztecReader::Read(view);
    if (!hints.tryDownscale())
        return reads;
    const int factor = hints.downscaleFactor();
    Reduced level;
    GreyView current = view;
    int scale = 1;
    while (std::max(current.width, current.height) > hints.downscaleThreshold() &&
           std::min(current.width, current.height) >= factor && factor == 3) {
        level = ReduceByThree(current);
        current = level.view;
        scale *= 3;
        Reads smaller{{}, AztecReader::Read(current)};
        Enlarge(smaller, scale);
        AddUnlessKnown(reads.aztec, std::move(smaller.aztec));
    }
    return reads;
}

// ZXing-cpp 1.4.0 looks for a Data Matrix only along the middle row and column of the
// picture it is given (its search away from the middle is switched off in that
// version), and for an Aztec code only at the middle. So the picture is searched for
// patches that could be such a code: dense, high-contrast areas of roughly square
// shape, found as connected cells of 8 x 8 pixels whose darkest and lightest pixels
// lie far apart. Each patch is read in a view of the picture centred on it. Text runs
// into long lines of cells and is left out by its shape; at most 16 patches, each
// under a quarter of the picture, are read.
constexpr int kCell = 8;
constexpr int kMinContrast = 48;
constexpr int kMaxPatches = 16;

struct Patch
{
    int left, top, right, bottom;   // pixels, right and bottom exclusive
    int cells;
};

std::vector<Patch> FindSquarePatches(const GreyView &view)
{
    const int cellsWide = view.width / kCell, cellsHigh = view.height / kCell;
    if (cellsWide < 3 || cellsHigh < 3)
        return {};
    const auto at = [cellsWide](int x, int y) { return size_t(y) * size_t(cellsWide) + size_t(x); };

    // Which cells have contrast: darkest and lightest pixel of each, eight rows at a
    // time gathered column by column.
    std::vector<uint8_t> contrast(size_t(cellsWide) * size_t(cellsHigh));
    const int columns = cellsWide * kCell;
    std::vector<uint8_t> low(static_cast<size_t>(columns)), high(static_cast<size_t>(columns));
    for (int cy = 0; cy < cellsHigh; ++cy) {
        const uint8_t *first = view.pixels + ptrdiff_t(cy * kCell) * view.stride;
        std::memcpy(low.data(), first, size_t(columns));
        std::memcpy(high.data(), first, size_t(columns));
        for (int y = 1; y < kCell; ++y) {
            const uint8_t *row = first + ptrdiff_t(y) * view.stride;
            for (int x = 0; x < columns; ++x) {
                low[size_t(x)] = std::min(low[size_t(x)], row[x]);
                high[size_t(x)] = std::max(high[size_t(x)], row[x]);
            }
        }
        for (int cx = 0; cx < cellsWide; ++cx) {
            uint8_t darkest = 255, lightest = 0;
            for (int x = cx * kCell; x < (cx + 1) * kCell; ++x) {
                darkest = std::min(darkest, low[size_t(x)]);
                lightest = std::max(lightest, high[size_t(x)]);
            }
            contrast[at(cx, cy)] = lightest - darkest >= kMinContrast;
        }
    }

    // Connected cells (neighbours in all eight directions), each group with its box.
    std::vector<Patch> patches;
    std::vector<int> pending;
    for (int cy = 0; cy < cellsHigh; ++cy) {
        for (int cx = 0; cx < cellsWide; ++cx) {
            if (contrast[at(cx, cy)] != 1)
                continue;
            contrast[at(cx, cy)] = 2;
            pending.assign(1, cy * cellsWide + cx);
            int left = cx, right = cx, top = cy, bottom = cy, cells = 0;
            while (!pending.empty()) {
                const int cell = pending.back();
                pending.pop_back();
                const int x = cell % cellsWide, y = cell / cellsWide;
                ++cells;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, cellsHigh - 1); ++ny)
                    for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, cellsWide - 1); ++nx)
                        if (contrast[at(nx, ny)] == 1) {
                            contrast[at(nx, ny)] = 2;
                            pending.push_back(ny * cellsWide + nx);
                        }
            }
            const int wide = right - left + 1, high = bottom - top + 1;
            // At least 3 x 3 cells (a Data Matrix of 10 x 10 modules of 2.4 pixels), at
            // most three times as long as wide (the longest Data Matrix, 16 x 48
            // modules; most linear codes are longer), mostly filled, and not a quarter of
            // the picture or more (such a patch is the page's print, not a code).
            const bool square = std::max(wide, high) <= 3 * std::min(wide, high);
            const bool filled = cells * 10 >= wide * high * 4;
            const bool small = int64_t(wide) * high * 4 < int64_t(cellsWide) * cellsHigh;
            if (wide >= 3 && high >= 3 && square && filled && small)
                patches.push_back({left * kCell, top * kCell, (right + 1) * kCell, (bottom + 1) * kCell, cells});
        }
    }
    std::stable_sort(patches.begin(), patches.end(), [](const Patch &a, const Patch &b) { return a.cells > b.cells; });
    if (patches.size() > size_t(kMaxPatches))
        patches.resize(size_t(kMaxPatches));
    return patches;
}

// Adds the codes of another search unless one of them is already there: the same
// symbology and content at the same place (ZXing-cpp's own comparison, which its
// search of reduced copies uses too).
void AddUnlessKnown(Results &into, Results more)
{
    for (Result &result : more) {
        const bool known = std::any_of(into.begin(), into.end(), [&result](const Result &other) { return other == result; });
        if (!known)
            into.push_back(std::move(result));
    }
}

void AddUnlessKnown(Reads &into, Reads more)
{
    AddUnlessKnown(into.results, std::move(more.results));
    AddUnlessKnown(into.aztec, std::move(more.aztec));
}

// Data Matrix and Aztec codes away from the middle of the picture: each patch is read
// in a view centred on it, large enough for the code and its quiet zone.
Reads ReadOffCentre(const GreyView &view, DecodeHints hints)
{
    hints.setFormats(BarcodeFormat::DataMatrix | BarcodeFormat::Aztec);
    hints.setTryDownscale(false);
    Reads found;
    for (const Patch &patch : FindSquarePatches(view)) {
        const int centreX = (patch.left + patch.right) / 2, centreY = (patch.top + patch.bottom) / 2;
        const int reach = std::max(patch.right - patch.left, patch.bottom - patch.top) * 5 / 8 + 2 * kCell;
        const int left = std::max(centreX - reach, 0), right = std::min(centreX + reach, view.width);
        const int top = std::max(centreY - reach, 0), bottom = std::min(centreY + reach, view.height);
        const GreyView part{view.pixels + ptrdiff_t(top) * view.stride + left, right - left, bottom - top, view.stride};
        Reads inPart = ReadOne(part, hints);
        Move(inPart, left, top);
        AddUnlessKnown(found, std::move(inPart));
    }
    return found;
}

// The code as the library reports it. Binary content keeps its bytes as they are (a
// text conversion would turn them into characters of a guessed character set);
// everything else is the text in UTF-8, which holds any NUL bytes of the code too.
FoundCode FoundCodeOf(const Result &result)
{
    const Position &position = result.position();
    FoundCode code;
    code.type = ToString(result.format());
    code.text = result.text();
    if (result.contentType() == ContentType::Binary) {
        const ByteArray &bytes = result.bytes();
        code.bytes.assign(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    } else {
        code.bytes = code.text;
    }
    PlaceAround(code, position);
    return code;
}

} // namespace

std::vector<FoundCode> MatrixCodeReader::Read(const GreyView &view, const Options &options)
{
    DecodeHints hints;
    // ZXing-cpp's local-average binarizer makes of a picture that is already black and
    // white exactly that picture again (each 8 x 8 block's threshold lies between 0
    // and 255), at some 40 % of the decoding time; a fixed threshold gives the same
    // bits at once. The reduced copies average 3 x 3 pixels into grey; these are cut
    // at half-grey, the majority of their pixels.
    const bool blackAndWhite = IsBlackAndWhite(view);
    if (blackAndWhite)
        hints.setBinarizer(Binarizer::FixedThreshold);
    hints.setFormats(BarcodeFormat::MatrixCodes);
    hints.setTryHarder(true);
    hints.setTryRotate(true);

    // ZXing-cpp also searches copies reduced by 3, and reduced again, while the
    // longer side exceeds its threshold (large, blurred or noisy codes read better
    // there). It would do so one after the other; here the full-size picture is read
    // on this thread while another reduces it and reads the reduced copies, and the
    // results are joined as ZXing-cpp joins them: the full-size ones first, then
    // those of the reduced copies that are not the same code at the same place.
    const int factor = hints.downscaleFactor();
    const bool reduce = options.reduceOnAnotherThread && factor == 3 && std::max(view.width, view.height) > hints.downscaleThreshold() &&
                        std::min(view.width, view.height) >= factor;
    std::future<Reads> smaller;
    if (reduce) {
        smaller = std::async(std::launch::async, [view, hints]() mutable {
            const Reduced reduced = ReduceByThree(view);
            hints.setTryDownscale(true);
            Reads reads = ReadOne(reduced.view, hints);
            Enlarge(reads, view.width / reduced.view.width);
            return reads;
        });
    }
    std::future<Reads> offCentre;
    if (options.searchOffCentre)
        offCentre = std::async(std::launch::async, [view, hints] { return ReadOffCentre(view, hints); });
    hints.setTryDownscale(!reduce);
    // ZXing-cpp 1.4.0 looks for an Aztec code only at the middle of the picture, growing
    // a white rectangle from there across the page, and for a MaxiCode only as the one
    // thing the picture holds; on a page with little print the two take half the time
    // of the full-size read. In a black-and-white picture they find nothing the other
    // searches miss: every code there stands at full contrast, so the off-centre search
    // reads any Aztec code under a quarter of the picture in a view centred on it, and
    // the reduced copies (read for every symbology) hold the larger ones, and a picture
    // holding only a MaxiCode, with modules large enough to read. The grey picture is
    // still searched for both at full size.
    //
    // The same searches find the codes of such a picture in the part that holds its
    // black pixels: QR, Micro QR and PDF417 codes are looked for line by line all over
    // the picture given, and a Data Matrix away from the middle of that part is read
    // around its patch. A page with wide white margins is read in a fraction of the time.
    Reads results;
    if (blackAndWhite && reduce && options.searchOffCentre) {
        hints.setFormats(BarcodeFormat::QRCode | BarcodeFormat::MicroQRCode | BarcodeFormat::DataMatrix |
                         BarcodeFormat::PDF417);
        const Part inked = InkedPart(view);
        // A code as large as a quarter of the picture or more is not among the patches
        // the off-centre search reads, and in the reduced copies its modules may have
        // become too small: where the print covers that much, an Aztec code or a
        // MaxiCode is looked for at the picture's own scale too (a scan of one code
        // filling the page).
        const int64_t inkedArea = int64_t(inked.right - inked.left) * (inked.bottom - inked.top);
        if (!inked.Empty() && inkedArea * 4 >= int64_t(view.width) * view.height)
            hints.setFormats(hints.formats() | BarcodeFormat::Aztec | BarcodeFormat::MaxiCode);
        if (!inked.Empty()) {
            const GreyView part{view.pixels + ptrdiff_t(inked.top) * view.stride + inked.left, inked.right - inked.left,
                                inked.bottom - inked.top, view.stride};
            results = ReadOne(part, hints);
            Move(results, inked.left, inked.top);
        }
    } else {
        results = ReadOne(view, hints);
    }
    // What the other threads found joins what this one found; should one of them have
    // failed (memory for a huge picture), the codes found here still count.
    const auto join = [&results](std::future<Reads> &pending) {
        try {
            AddUnlessKnown(results, pending.get());
        } catch (...) {
        }
    };
    if (reduce)
        join(smaller);
    if (options.searchOffCentre)
        join(offCentre);

    std::vector<FoundCode> found;
    for (const Result &result : results.results)
        if (result.isValid())
            found.push_back(FoundCodeOf(result));
    found.insert(found.end(), results.aztec.begin(), results.aztec.end());
    return found;
}
