#include "LinearCodeReader.h"

#include "CodeText.h"

#include <zbar.h>

// In C++ the zbar header declares its C interface inside namespace zbar.
using namespace zbar;

#include <algorithm>
#include <climits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace {

// Where zbar writes what it would print on standard error: the library links zbar with
// its references to stderr renamed to this stream (see CMakeLists.txt). The stream has
// no write function, so what is written to it is dropped.
FILE *OpenDroppingStream()
{
    FILE *stream = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, nullptr, nullptr, nullptr});
    return stream ? stream : std::fopen("/dev/null", "w");
}

} // namespace

extern "C" {
FILE *xbarcodekit_zbar_messages = OpenDroppingStream();
}

namespace {

struct Symbology
{
    zbar_symbol_type_t zbarType;
    const char *name;   // ZXing-cpp's ToString(BarcodeFormat)
};

constexpr Symbology kSymbologies[] = {
    {ZBAR_EAN8, "EAN-8"},       {ZBAR_EAN13, "EAN-13"},    {ZBAR_UPCA, "UPC-A"},
    {ZBAR_UPCE, "UPC-E"},       {ZBAR_I25, "ITF"},         {ZBAR_CODE39, "Code39"},
    {ZBAR_CODE93, "Code93"},    {ZBAR_CODE128, "Code128"}, {ZBAR_CODABAR, "Codabar"},
    {ZBAR_DATABAR, "DataBar"},  {ZBAR_DATABAR_EXP, "DataBarExpanded"},
};

// Scanning every second line in each direction finds the same codes as every line
// (a printed bar code is far taller than two pixels) in half the time. The lines in
// between are read only around the codes found, to confirm them (KeepConsistent).
constexpr int kScanDensity = 2;

// The most that the pixels of a line without an edge can differ (see FirstScannedLine).
constexpr int kFlatSpread = 3;

const char *NameOf(zbar_symbol_type_t type)
{
    for (const Symbology &row : kSymbologies)
        if (row.zbarType == type)
            return row.name;
    return nullptr;
}

// Linear codes carry bytes, read as ISO 8859-1 when they are not already UTF-8, so
// the library never hands out text that is not valid UTF-8.
std::string ToUtf8(const std::string &bytes)
{
    return codetext::IsUtf8(bytes) ? bytes : codetext::Latin1ToUtf8(bytes);
}

struct ScannerDeleter
{
    void operator()(zbar_image_scanner_t *scanner) const { zbar_image_scanner_destroy(scanner); }
};
struct ImageDeleter
{
    void operator()(zbar_image_t *image) const { zbar_image_destroy(image); }
};

// zbar's image scanner follows every kScanDensity-th line, starting at
// ((count - 1) % density + 1) / 2, and turns round at the end of each: the first
// line is read forwards, the next backwards, and so on. Every line starts afresh
// (zbar resets its edge detector and decoders between lines, and a line without an
// edge hands its decoders nothing, so reading it changes nothing). A line whose pixels
// lie within kFlatSpread grey levels of each other has no edge: the edge finder
// follows a running average of the pixels, which stays within their range, and takes
// no slope below 4 levels a pixel (zbar's minimum threshold) for an edge. Leaving out
// such lines therefore finds exactly the same codes, as long as the lines that are read
// keep their order and their direction. That is what the scan plan does: it takes the
// lines the scan follows in pairs, one forward and one backward line, and keeps the
// pairs that have a line worth reading. A compact picture holds those lines at its odd
// lines, so that a scan of every second line (which starts at line 1 of an even count)
// meets the same lines in the same order and directions. Its even lines are never read
// and never written. (A scan of every line would not do: zbar then drops EAN, UPC and
// DataBar codes read on fewer than four lines.) On a page that is mostly blank paper (a
// black-and-white copy turns paper into one value) this leaves out most of the work.
int FirstScannedLine(int count)
{
    return std::min((((count - 1) % kScanDensity) + 1) / 2, count / 2);
}

struct ScanPlan
{
    // The picture's line behind each line of the compact picture.
    std::vector<int> lines;
    // Every line the scan follows is kept: the picture can be read as it is.
    bool everything = true;
};

// `varies(line)` tells whether a line has pixels further apart than kFlatSpread.
template<typename Varies>
ScanPlan PlanScan(int count, Varies varies)
{
    ScanPlan plan;
    const int first = FirstScannedLine(count);
    plan.lines.reserve(size_t(count / kScanDensity) + 2);
    for (int forward = first; forward < count; forward += 2 * kScanDensity) {
        const int backward = forward + kScanDensity;
        const bool hasBackward = backward < count;
        if (!varies(forward) && !(hasBackward && varies(backward))) {
            plan.everything = false;
            continue;
        }
        plan.lines.push_back(forward);
        if (hasBackward)
            plan.lines.push_back(backward);
    }
    return plan;
}

// Whether the pixels span more than kFlatSpread grey levels. Looked at in blocks, so
// that a line with print is told at its first block that has any, and a line of paper
// or of one value (the most of a black-and-white page) in a few instructions a block.
bool SpreadsBeyondFlat(const uint8_t *pixels, size_t count)
{
    constexpr size_t kBlock = 256;
    uint8_t low = 255, high = 0;
    for (size_t start = 0; start < count; start += kBlock) {
        const size_t end = std::min(count, start + kBlock);
        for (size_t i = start; i < end; ++i) {
            low = std::min(low, pixels[i]);
            high = std::max(high, pixels[i]);
        }
        if (high - low > kFlatSpread)
            return true;
    }
    return false;
}

bool RowVaries(const GreyView &view, int y)
{
    return SpreadsBeyondFlat(view.pixels + ptrdiff_t(y) * view.stride, size_t(view.width));
}

// For every column whether its pixels span more than kFlatSpread grey levels, in one
// sweep over the rows.
std::vector<uint8_t> ColumnsThatVary(const GreyView &view)
{
    const size_t width = size_t(view.width);
    std::vector<uint8_t> low(view.pixels, view.pixels + width), high(low);
    for (int y = 1; y < view.height; ++y) {
        const uint8_t *row = view.pixels + ptrdiff_t(y) * view.stride;
        for (size_t x = 0; x < width; ++x) {
            low[x] = std::min(low[x], row[x]);
            high[x] = std::max(high[x], row[x]);
        }
    }
    std::vector<uint8_t> varies(width);
    for (size_t x = 0; x < width; ++x)
        varies[x] = high[x] - low[x] > kFlatSpread;
    return varies;
}

// One symbol of a zbar scan, in the picture's own coordinates, with the scan lines
// (rows or columns, whichever the scan followed) on which zbar read it.
struct SeenCode
{
    FoundCode code;
    std::vector<int> lines;
    // The span along the lines of the places where readings ended: a code read both
    // ways ends at both of its sides.
    int alongFrom = INT_MAX, alongTo = INT_MIN;
};

using ScannerPtr = std::unique_ptr<zbar_image_scanner_t, ScannerDeleter>;

// A scanner for the library's symbologies that follows every density-th row (rows) or
// column (columns); 0 follows none.
ScannerPtr MakeScanner(int rowDensity, int columnDensity)
{
    ScannerPtr scanner(zbar_image_scanner_create());
    if (!scanner)
        return scanner;
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    for (const Symbology &row : kSymbologies)
        zbar_image_scanner_set_config(scanner.get(), row.zbarType, ZBAR_CFG_ENABLE, 1);
    // X density spaces the columns that are scanned, Y density the rows.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_X_DENSITY, columnDensity);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_Y_DENSITY, rowDensity);
    return scanner;
}

// The content as the library hands it out.
std::string ContentOf(const zbar_symbol_t *symbol)
{
    std::string data(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
    // ZXing-cpp leaves Codabar's start and stop characters out of the content.
    if (zbar_symbol_get_type(symbol) == ZBAR_CODABAR && data.size() >= 2)
        data = data.substr(1, data.size() - 2);
    return ToUtf8(data);
}

// Runs the scanner over the picture and calls found(symbol) for each symbol of a
// library symbology.
template<typename Found>
void ScanPixels(zbar_image_scanner_t *scanner, const uint8_t *pixels, int width, int height, int stride, Found found,
                int cropFrom = 0, int cropTo = -1)
{
    if (cropTo < 0)
        cropTo = width;
    std::unique_ptr<zbar_image_t, ImageDeleter> image(zbar_image_create());
    if (!image)
        return;
    // zbar wants rows without padding: hand it the padded rows as one wider picture
    // and crop the scan to the real width, so the padding bytes are never read.
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), static_cast<unsigned>(stride), static_cast<unsigned>(height));
    zbar_image_set_crop(image.get(), static_cast<unsigned>(cropFrom), 0, static_cast<unsigned>(cropTo - cropFrom),
                        static_cast<unsigned>(height));
    zbar_image_set_data(image.get(), pixels, static_cast<unsigned long>(stride) * static_cast<unsigned long>(height), nullptr);
    if (zbar_scan_image(scanner, image.get()) <= 0)
        return;
    for (const zbar_symbol_t *symbol = zbar_image_first_symbol(image.get()); symbol;
         symbol = zbar_symbol_next(symbol)) {
        if (const char *name = NameOf(zbar_symbol_get_type(symbol)))
            found(symbol, name);
    }
}

// Where a place zbar reports in the picture it scanned lies in the picture being
// read: (x, y) from zbar's (x, y).
using PlaceMap = std::function<std::pair<int, int>(int, int)>;

std::pair<int, int> Unmoved(int x, int y)
{
    return {x, y};
}

// Scans the picture along its rows (rowDensity > 0) or its columns (columnDensity > 0)
// and reports what zbar read as codes seen along `lines` of the picture being read.
std::vector<SeenCode> Scan(const uint8_t *pixels, int width, int height, int stride, int rowDensity,
                           int columnDensity, LinearCodeReader::Lines lines, const PlaceMap &place, int cropFrom = 0,
                           int cropTo = -1)
{
    using Lines = LinearCodeReader::Lines;
    std::vector<SeenCode> found;
    const ScannerPtr scanner = MakeScanner(rowDensity, columnDensity);
    if (!scanner)
        return found;
    ScanPixels(scanner.get(), pixels, width, height, stride, [&](const zbar_symbol_t *symbol, const char *name) {
        SeenCode read{{name, ContentOf(symbol), INT_MAX, INT_MAX, {}, 0, 0}, {}};
        read.code.bytes = read.code.text;
        // zbar notes one point per reading: its place along the scan line, and the line.
        const unsigned points = zbar_symbol_get_loc_size(symbol);
        for (unsigned i = 0; i < points; ++i) {
            const auto [x, y] = place(zbar_symbol_get_loc_x(symbol, i), zbar_symbol_get_loc_y(symbol, i));
            read.code.x = std::min(read.code.x, x);
            read.code.y = std::min(read.code.y, y);
            read.code.right = std::max(read.code.right, x + 1);
            read.code.bottom = std::max(read.code.bottom, y + 1);
            const int line = lines == Lines::Rows ? y : x;
            if (std::find(read.lines.begin(), read.lines.end(), line) == read.lines.end())
                read.lines.push_back(line);
            const int along = lines == Lines::Rows ? x : y;
            read.alongFrom = std::min(read.alongFrom, along);
            read.alongTo = std::max(read.alongTo, along);
        }
        if (points == 0)
            read.code.x = read.code.y = 0;
        read.code.x = std::max(read.code.x, 0);
        read.code.y = std::max(read.code.y, 0);
        read.code.right = std::max(read.code.right, read.code.x);
        read.code.bottom = std::max(read.code.bottom, read.code.y);
        found.push_back(std::move(read));
    }, cropFrom, cropTo);
    return found;
}

// Maps a line of the compact picture back to the picture's own line.
int OriginalLine(const std::vector<int> &lines, int line)
{
    if (line < 0 || size_t(line) >= lines.size())
        return 0;
    return lines[size_t(line)];
}

#if defined(__SSE2__)
// A block of 16 x 16 bytes turned over its diagonal: in[r] holds row r, out[c] then
// holds column c. Four rounds of interleaving, bytes, pairs, fours and eights.
void Transpose16x16(const __m128i in[16], __m128i out[16])
{
    __m128i a[16], b[16], c[16];
    for (int i = 0; i < 8; ++i) {
        a[i] = _mm_unpacklo_epi8(in[2 * i], in[2 * i + 1]);
        a[i + 8] = _mm_unpackhi_epi8(in[2 * i], in[2 * i + 1]);
    }
    for (int h = 0; h < 2; ++h)
        for (int i = 0; i < 4; ++i) {
            b[h * 8 + i] = _mm_unpacklo_epi16(a[h * 8 + 2 * i], a[h * 8 + 2 * i + 1]);
            b[h * 8 + i + 4] = _mm_unpackhi_epi16(a[h * 8 + 2 * i], a[h * 8 + 2 * i + 1]);
        }
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i < 2; ++i) {
            c[q * 4 + i] = _mm_unpacklo_epi32(b[q * 4 + 2 * i], b[q * 4 + 2 * i + 1]);
            c[q * 4 + i + 2] = _mm_unpackhi_epi32(b[q * 4 + 2 * i], b[q * 4 + 2 * i + 1]);
        }
    for (int q = 0; q < 4; ++q)
        for (int k = 0; k < 2; ++k) {
            out[q * 4 + 2 * k] = _mm_unpacklo_epi64(c[q * 4 + 2 * k], c[q * 4 + 2 * k + 1]);
            out[q * 4 + 2 * k + 1] = _mm_unpackhi_epi64(c[q * 4 + 2 * k], c[q * 4 + 2 * k + 1]);
        }
}
#endif

// The given columns of the picture as the odd rows of a new one (see the scan plan),
// each `view.height` pixels long, top pixel first. The scan follows every second
// column, so the columns mostly come in runs two apart: 16 of those are moved 16 rows
// at a time, as two loads of each row whose every other byte is kept and a block turned
// over its diagonal. The rest, and the last rows, are gathered a byte at a time, in
// bands of rows so that the columns of a band stay in cache.
std::unique_ptr<uint8_t[]> ColumnsAsRows(const GreyView &view, const std::vector<int> &columns, int from, int to)
{
    const size_t length = size_t(view.height);
    std::unique_ptr<uint8_t[]> rows(new uint8_t[2 * columns.size() * length]);
    const auto gather = [&](size_t i, int top, int bottom) {
        const uint8_t *from = view.pixels + ptrdiff_t(top) * view.stride + columns[i];
        uint8_t *to = rows.get() + (2 * i + 1) * length + size_t(top);
        for (int y = top; y < bottom; ++y, from += view.stride)
            *to++ = *from;
    };
    // Whether columns i .. i + 15 are two apart, with the 32 bytes from the first within
    // each row's stride.
    const auto inRun = [&](size_t i) {
        return i + 16 <= columns.size() && columns[i + 15] - columns[i] == 30 && columns[i] + 32 <= view.stride;
    };
    constexpr int kBand = 64;
    int blockRows = from;
#if defined(__SSE2__)
    blockRows = from + (to - from) / 16 * 16;
    const __m128i evenBytes = _mm_set1_epi16(0x00FF);
    for (size_t i = 0; i < columns.size();) {
        if (!inRun(i)) {
            ++i;
            continue;
        }
        for (int top = from; top < blockRows; top += 16) {
            __m128i block[16], turned[16];
            for (int r = 0; r < 16; ++r) {
                const uint8_t *from = view.pixels + ptrdiff_t(top + r) * view.stride + columns[i];
                const __m128i low = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from)), evenBytes);
                const __m128i high =
                    _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 16)), evenBytes);
                block[r] = _mm_packus_epi16(low, high);
            }
            Transpose16x16(block, turned);
            for (int c = 0; c < 16; ++c)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(rows.get() + (2 * (i + size_t(c)) + 1) * length + size_t(top)),
                                 turned[c]);
        }
        i += 16;
    }
#endif
    for (int top = from; top < to; top += kBand) {
        const int bottom = std::min(top + kBand, to);
        for (size_t i = 0; i < columns.size();) {
            if (blockRows > from && inRun(i)) {
                // Its rows above blockRows are moved already.
                if (bottom > blockRows)
                    for (size_t k = i; k < i + 16; ++k)
                        gather(k, std::max(top, blockRows), bottom);
                i += 16;
                continue;
            }
            gather(i, top, bottom);
            ++i;
        }
    }
    return rows;
}

// White pixels before the first and after the last black pixel that a scan of a black
// and white picture keeps at each end of its lines.
constexpr int kWhiteEnds = 8;

// Where the black pixels of a picture of black (0) and white (255) pixels lie: the
// columns left .. right - 1 and the rows top .. bottom - 1 hold all of them. Not black
// and white when any pixel is grey (told at once for a grey picture).
struct BlackExtent
{
    bool blackAndWhite = false;
    int left = 0, top = 0, right = 0, bottom = 0;
};

BlackExtent FindBlackExtent(const GreyView &view)
{
    // Black at both ends of the first and of the last row: the black pixels reach every
    // edge of the picture (a dark desk around a page), and there is nothing to leave
    // out. Told from four short runs of pixels instead of the whole picture.
    const auto blackAtBothEnds = [&view](int y) {
        const uint8_t *row = view.pixels + ptrdiff_t(y) * view.stride;
        const size_t run = size_t(std::min(view.width, kWhiteEnds));
        return std::memchr(row, 0, run) && std::memchr(row + view.width - int(run), 0, run);
    };
    if (blackAtBothEnds(0) && blackAtBothEnds(view.height - 1))
        return {};
    BlackExtent extent{true, view.width, view.height, 0, 0};
    std::vector<uint8_t> columnLow(size_t(view.width), 255);
    const size_t width = size_t(view.width);
    // Three plain sweeps of each row, which the compiler works through many pixels at a
    // time, while the row stays in cache.
    for (int y = 0; y < view.height; ++y) {
        const uint8_t *row = view.pixels + ptrdiff_t(y) * view.stride;
        // 0 and 255 both become 0 or 1 when one is added; every other value more.
        uint8_t grey = 0;
        for (size_t x = 0; x < width; ++x)
            grey |= uint8_t(row[x] + 1) & 0xFE;
        if (grey)
            return {};
        uint8_t low = 255;
        for (size_t x = 0; x < width; ++x)
            low = std::min(low, row[x]);
        for (size_t x = 0; x < width; ++x)
            columnLow[x] = std::min(columnLow[x], row[x]);
        if (low == 0) {
            extent.top = std::min(extent.top, y);
            extent.bottom = y + 1;
        }
    }
    for (int x = 0; x < view.width; ++x)
        if (columnLow[size_t(x)] == 0) {
            extent.left = std::min(extent.left, x);
            extent.right = x + 1;
        }
    return extent;
}

// The span of the lines worth scanning, [from, to). In a black and white picture every
// change of colour is an edge, so a line whose ends are white meets a falling edge
// first and a rising edge last; zbar then hands its decoders the same widths wherever
// the line begins and ends in the white, as long as a few white pixels come before the
// first edge and after the last (its first width is measured from the first edge, and
// after a rising edge the end of the line adds none). Its places along the line stay
// those of the picture. The white beyond the black pixels, often most of a
// black-and-white page, is therefore left out; a grey picture is scanned whole.
std::pair<int, int> SpanWorthScanning(const GreyView &view, bool rows, const BlackExtent &extent)
{
    const int length = rows ? view.width : view.height;
    if (!extent.blackAndWhite)
        return {0, length};
    const int first = rows ? extent.left : extent.top, last = rows ? extent.right : extent.bottom;
    if (first >= last)
        return {0, length};
    return {std::max(first - kWhiteEnds, 0), std::min(last + kWhiteEnds, length)};
}

// `black` is FindBlackExtent of the view, when the caller has it already.
std::vector<SeenCode> ScanLines(const GreyView &view, LinearCodeReader::Lines lines, bool skipBlankLines,
                                const BlackExtent *black = nullptr)
{
    using Lines = LinearCodeReader::Lines;
    const bool rows = lines == Lines::Rows;
    if (!skipBlankLines)
        return Scan(view.pixels, view.width, view.height, view.stride, rows ? kScanDensity : 0, rows ? 0 : kScanDensity,
                    lines, Unmoved);
    const auto [from, to] = SpanWorthScanning(view, rows, black ? *black : FindBlackExtent(view));
    if (rows) {
        const ScanPlan plan = PlanScan(view.height, [&view](int y) { return RowVaries(view, y); });
        if (plan.everything)
            return Scan(view.pixels, view.width, view.height, view.stride, kScanDensity, 0, lines, Unmoved, from, to);
        if (plan.lines.empty())
            return {};
        const size_t rowBytes = size_t(view.width);
        const std::unique_ptr<uint8_t[]> compact(new uint8_t[2 * plan.lines.size() * rowBytes]);
        for (size_t i = 0; i < plan.lines.size(); ++i)
            std::memcpy(compact.get() + (2 * i + 1) * rowBytes + from,
                        view.pixels + ptrdiff_t(plan.lines[i]) * view.stride + from, size_t(to - from));
        return Scan(compact.get(), view.width, 2 * int(plan.lines.size()), view.width, kScanDensity, 0, lines,
                    [&plan](int x, int y) { return std::pair(x, OriginalLine(plan.lines, y / 2)); }, from, to);
    }
    // Columns are read as the rows of a copy: zbar then walks through memory in order
    // instead of a whole row's length at every pixel, and the copy holds only the
    // columns the scan follows.
    const std::vector<uint8_t> varies = ColumnsThatVary(view);
    const ScanPlan plan = PlanScan(view.width, [&varies](int x) { return varies[size_t(x)] != 0; });
    if (plan.lines.empty())
        return {};
    const std::unique_ptr<uint8_t[]> compact = ColumnsAsRows(view, plan.lines, from, to);
    return Scan(compact.get(), view.height, 2 * int(plan.lines.size()), view.height, kScanDensity, 0, lines,
                [&plan](int x, int y) { return std::pair(OriginalLine(plan.lines, y / 2), x); }, from, to);
}

// The codes that a fresh scanner reads on the lines the picture scan passed over (the
// lines whose parity is `skipped`) from line `from` to line `to`, each from place
// `alongFrom` to place `alongTo` (exclusive) along it: rows, or columns for
// Lines::Columns. Blank lines are left out as in the picture scan.
std::vector<FoundCode> ScanOtherLines(const GreyView &view, LinearCodeReader::Lines lines, bool skipBlankLines,
                                      int skipped, int from, int to, int alongFrom, int alongTo)
{
    const bool rows = lines == LinearCodeReader::Lines::Rows;
    std::vector<FoundCode> found;
    if ((from - skipped) % 2 != 0)
        ++from;
    if ((to - skipped) % 2 != 0)
        --to;
    if (from > to || alongFrom >= alongTo)
        return found;
    // A band of an odd number of lines that starts on a line to read: zbar's scan of
    // every second line starts at its first line and reads every other line of it.
    const int count = to - from + 1;
    const int length = alongTo - alongFrom;
    GreyView band{view.pixels + ptrdiff_t(from) * view.stride + alongFrom, length, count, view.stride};
    // zbar reads the whole of the rows it is given, padding included, so a band of
    // columns is copied out rather than handed over as rows that start `from` pixels in
    // (the last of which would run past the picture).
    std::vector<uint8_t> columns;
    if (!rows) {
        columns.resize(size_t(count) * size_t(length));
        for (int y = 0; y < length; ++y)
            std::memcpy(columns.data() + size_t(y) * size_t(count),
                        view.pixels + ptrdiff_t(alongFrom + y) * view.stride + from, size_t(count));
        band = {columns.data(), count, length, count};
    }
    for (SeenCode &seen : ScanLines(band, lines, skipBlankLines))
        found.push_back(std::move(seen.code));
    return found;
}

bool IsEanOrUpc(const FoundCode &code)
{
    return code.type == "EAN-13" || code.type == "EAN-8" || code.type == "UPC-A" || code.type == "UPC-E";
}

// Whether zbar pieces the code together from parts met on different lines (the halves
// of an EAN or UPC, the pairs of a DataBar); it reads the other symbologies on one line.
bool PiecedTogether(const FoundCode &code)
{
    return IsEanOrUpc(code) || code.type == "DataBar" || code.type == "DataBarExpanded";
}

// Whether two codes were read on some of the same lines, over spans along them that
// overlap.
bool SamePlace(const SeenCode &a, const SeenCode &b)
{
    const auto [aLow, aHigh] = std::minmax_element(a.lines.begin(), a.lines.end());
    const auto [bLow, bHigh] = std::minmax_element(b.lines.begin(), b.lines.end());
    return *aLow <= *bHigh && *bLow <= *aHigh && a.alongFrom <= b.alongTo && b.alongFrom <= a.alongTo;
}

// Keeps the codes that the lines the picture scan passed over read as well. zbar
// reports a symbol as soon as one line completes it, and completes symbols from pieces
// met on different lines (the halves of an EAN, the pairs of a DataBar): one line of
// noise that happens to decode, or a damaged half joined to a half misread on another
// line, is reported like a printed code. A printed code is read again on the lines in
// between. A fresh scanner reads them in a band around the lines that read the code;
// for a code pieced together from parts, the band reaches an eighth of the picture
// beyond them, since at an angle its halves are met that far from the line that
// completed it. Bands that overlap are read as one.
std::vector<FoundCode> KeepConsistent(const GreyView &view, LinearCodeReader::Lines lines, bool skipBlankLines,
                                      std::vector<SeenCode> reads)
{
    constexpr int kMargin = 16;
    const int count = lines == LinearCodeReader::Lines::Rows ? view.height : view.width;
    const int skipped = 1 - FirstScannedLine(count) % 2;
    const int length = lines == LinearCodeReader::Lines::Rows ? view.width : view.height;
    const int first = FirstScannedLine(count);
    struct Band
    {
        int from, to;             // lines
        int alongFrom, alongTo;   // places along them, alongTo exclusive
        std::vector<size_t> reads;
    };
    std::vector<Band> bands;
    for (size_t i = 0; i < reads.size(); ++i) {
        if (reads[i].lines.empty())
            continue;
        const auto [low, high] = std::minmax_element(reads[i].lines.begin(), reads[i].lines.end());
        const int margin = kMargin + (*high - *low) + (PiecedTogether(reads[i].code) ? count / 8 : 0);
        // Along the lines the band reaches only as far as the code can: read both ways,
        // the code ends where the readings ended, and on a line `margin` lines away it
        // lies at most that much further along (zbar reads codes turned by up to 45
        // degrees), with a quarter of its length more for its quiet zones. Read one way
        // only, where the code begins is not known: the band takes the whole lines.
        const auto readForwards = [first](int line) { return (line - first) / kScanDensity % 2 == 0; };
        const bool bothWays = std::any_of(reads[i].lines.begin(), reads[i].lines.end(), readForwards) &&
                              !std::all_of(reads[i].lines.begin(), reads[i].lines.end(), readForwards);
        int alongFrom = 0, alongTo = length;
        if (bothWays) {
            const int reach = margin + (reads[i].alongTo - reads[i].alongFrom) / 4 + kMargin;
            alongFrom = std::max(reads[i].alongFrom - reach, 0);
            alongTo = std::min(reads[i].alongTo + reach + 1, length);
        }
        bands.push_back({std::max(*low - margin, 0), std::min(*high + margin, count - 1), alongFrom, alongTo, {i}});
    }
    std::sort(bands.begin(), bands.end(), [](const Band &a, const Band &b) { return a.from < b.from; });
    std::vector<Band> merged;
    for (Band &band : bands) {
        if (!merged.empty() && band.from <= merged.back().to + 1) {
            Band &last = merged.back();
            last.to = std::max(last.to, band.to);
            last.alongFrom = std::min(last.alongFrom, band.alongFrom);
            last.alongTo = std::max(last.alongTo, band.alongTo);
            last.reads.insert(last.reads.end(), band.reads.begin(), band.reads.end());
        } else {
            merged.push_back(std::move(band));
        }
    }
    std::vector<bool> keep(reads.size(), false);
    for (const Band &band : merged) {
        const std::vector<FoundCode> again =
            ScanOtherLines(view, lines, skipBlankLines, skipped, band.from, band.to, band.alongFrom, band.alongTo);
        for (size_t i : band.reads)
            keep[i] = std::any_of(again.begin(), again.end(), [&](const FoundCode &code) {
                return code.type == reads[i].code.type && code.text == reads[i].code.text;
            });
    }
    // Two different EAN or UPC codes read in the same place cannot both be printed
    // there: the other one is a half misread on some lines (a code printed over it, a
    // scratch) joined to a good half. The code read on more lines stays.
    for (size_t i = 0; i < reads.size(); ++i)
        for (size_t j = 0; j < reads.size(); ++j)
            if (keep[i] && keep[j] && i != j && IsEanOrUpc(reads[i].code) && IsEanOrUpc(reads[j].code)
                && SamePlace(reads[i], reads[j]) && reads[i].lines.size() < reads[j].lines.size())
                keep[i] = false;
    std::vector<FoundCode> kept;
    for (size_t i = 0; i < reads.size(); ++i)
        if (keep[i])
            kept.push_back(std::move(reads[i].code));
    return kept;
}

} // namespace

std::vector<FoundCode> LinearCodeReader::Read(const GreyView &view, Lines lines, bool skipBlankLines)
{
    if (!view.pixels || view.width <= 0 || view.height <= 0)
        return {};
    if (lines != Lines::Both)
        return KeepConsistent(view, lines, skipBlankLines, ScanLines(view, lines, skipBlankLines));
    // Both scans leave out the same white, found once.
    const BlackExtent black = skipBlankLines ? FindBlackExtent(view) : BlackExtent();
    std::vector<FoundCode> rows =
        KeepConsistent(view, Lines::Rows, skipBlankLines, ScanLines(view, Lines::Rows, skipBlankLines, &black));
    return Merge(std::move(rows), KeepConsistent(view, Lines::Columns, skipBlankLines,
                                                 ScanLines(view, Lines::Columns, skipBlankLines, &black)));
}

std::vector<FoundCode> LinearCodeReader::Merge(std::vector<FoundCode> rows, const std::vector<FoundCode> &columns)
{
    for (const FoundCode &code : columns) {
        const auto same = std::find_if(rows.begin(), rows.end(), [&code](const FoundCode &other) {
            return other.type == code.type && other.text == code.text;
        });
        if (same == rows.end()) {
            rows.push_back(code);
        } else {
            same->x = std::min(same->x, code.x);
            same->y = std::min(same->y, code.y);
            same->right = std::max(same->right, code.right);
            same->bottom = std::max(same->bottom, code.bottom);
        }
    }
    return rows;
}
