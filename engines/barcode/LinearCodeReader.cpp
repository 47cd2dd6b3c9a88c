#include "LinearCodeReader.h"

#include <zbar.h>

// In C++ the zbar header declares its C interface inside namespace zbar.
using namespace zbar;

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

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
// (a printed bar code is far taller than two pixels) in half the time.
constexpr int kScanDensity = 2;

const char *NameOf(zbar_symbol_type_t type)
{
    for (const Symbology &row : kSymbologies)
        if (row.zbarType == type)
            return row.name;
    return nullptr;
}

bool IsUtf8(const std::string &text)
{
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t follow = 0;
        if (c < 0x80)
            follow = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            follow = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            follow = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            follow = 3;
        else
            return false;
        if (text.size() - i - 1 < follow)
            return false;
        for (size_t k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += follow + 1;
    }
    return true;
}

// Linear codes carry bytes, read as ISO 8859-1 when they are not already UTF-8, so
// the library never hands out text that is not valid UTF-8.
std::string ToUtf8(const std::string &bytes)
{
    if (IsUtf8(bytes))
        return bytes;
    std::string text;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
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
// (zbar resets its edge detector and decoders between lines, and a line whose
// pixels are all equal has no edge, so reading it changes nothing). Leaving out such
// lines therefore finds exactly the same codes, as long as the lines that are read
// keep their order and their direction. That is what the scan plan does: it cuts the
// picture into groups of 2 x density lines, each holding one forward and one backward
// line, and keeps the groups that have a line worth reading. On a page that is mostly
// blank paper (a black-and-white copy turns paper into one value) this leaves out most
// of the work.
constexpr int kGroup = 2 * kScanDensity;

int FirstScannedLine(int count)
{
    return std::min((((count - 1) % kScanDensity) + 1) / 2, count / 2);
}

struct ScanPlan
{
    // Original line of each line of the compact picture; -1 for a blank filler line.
    std::vector<int> lines;
    bool everything = true;
};

// `varies(line)` tells whether a line has two different pixels.
template<typename Varies>
ScanPlan PlanScan(int count, Varies varies)
{
    ScanPlan plan;
    // The first scanned line lies within the first density lines, so group k, lines
    // 2kd to 2kd + 2d - 1, holds the scanned lines first + 2kd and first + 2kd + d.
    const int first = FirstScannedLine(count);
    int kept = 0, groups = 0;
    std::vector<int> lines;
    lines.reserve(size_t(count) + 2);
    for (int group = 0; group < count; group += kGroup, ++groups) {
        bool worth = false;
        for (int scanned = group + first; scanned < std::min(group + kGroup, count); scanned += kScanDensity)
            worth = worth || varies(scanned);
        if (!worth)
            continue;
        ++kept;
        for (int line = group; line < std::min(group + kGroup, count); ++line)
            lines.push_back(line);
    }
    if (kept == groups) {
        plan.everything = true;
        return plan;
    }
    plan.everything = false;
    if (kept == 0)
        return plan;   // nothing to read at all
    // The compact picture must start its scan at the same place within a group:
    // pad it with blank lines at the end until its own first scanned line is `first`
    // (blank lines read nothing, wherever the scan meets them).
    while (lines.empty() || FirstScannedLine(int(lines.size())) != first)
        lines.push_back(-1);
    plan.lines = std::move(lines);
    return plan;
}

bool RowVaries(const GreyView &view, int y)
{
    const uint8_t *row = view.pixels + ptrdiff_t(y) * view.stride;
    const uint8_t first = row[0];
    for (int x = 1; x < view.width; ++x)
        if (row[x] != first)
            return true;
    return false;
}

// For every column whether it has two different pixels, in one sweep over the rows.
std::vector<uint8_t> ColumnsThatVary(const GreyView &view)
{
    std::vector<uint8_t> varies(size_t(view.width), 0);
    const uint8_t *top = view.pixels;
    for (int y = 1; y < view.height; ++y) {
        const uint8_t *row = view.pixels + ptrdiff_t(y) * view.stride;
        for (int x = 0; x < view.width; ++x)
            varies[size_t(x)] |= row[x] ^ top[x];
    }
    return varies;
}

std::vector<FoundCode> Scan(const uint8_t *pixels, int width, int height, int stride, LinearCodeReader::Lines lines,
                            const std::function<int(int)> &originalRow, const std::function<int(int)> &originalColumn)
{
    std::vector<FoundCode> found;
    std::unique_ptr<zbar_image_scanner_t, ScannerDeleter> scanner(zbar_image_scanner_create());
    std::unique_ptr<zbar_image_t, ImageDeleter> image(zbar_image_create());
    if (!scanner || !image)
        return found;

    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    for (const Symbology &row : kSymbologies)
        zbar_image_scanner_set_config(scanner.get(), row.zbarType, ZBAR_CFG_ENABLE, 1);
    // X density spaces the columns that are scanned, Y density the rows; 0 scans none.
    using Lines = LinearCodeReader::Lines;
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_X_DENSITY, lines == Lines::Rows ? 0 : kScanDensity);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_Y_DENSITY, lines == Lines::Columns ? 0 : kScanDensity);

    // zbar wants rows without padding: hand it the padded rows as one wider picture
    // and crop the scan to the real width, so the padding bytes are never read.
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), static_cast<unsigned>(stride), static_cast<unsigned>(height));
    zbar_image_set_crop(image.get(), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    zbar_image_set_data(image.get(), pixels, static_cast<unsigned long>(stride) * static_cast<unsigned long>(height), nullptr);

    if (zbar_scan_image(scanner.get(), image.get()) <= 0)
        return found;

    for (const zbar_symbol_t *symbol = zbar_image_first_symbol(image.get()); symbol;
         symbol = zbar_symbol_next(symbol)) {
        const char *name = NameOf(zbar_symbol_get_type(symbol));
        if (!name)
            continue;
        std::string data(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
        // ZXing-cpp leaves Codabar's start and stop characters out of the content.
        if (zbar_symbol_get_type(symbol) == ZBAR_CODABAR && data.size() >= 2)
            data = data.substr(1, data.size() - 2);
        int x = INT_MAX, y = INT_MAX;
        const unsigned points = zbar_symbol_get_loc_size(symbol);
        for (unsigned i = 0; i < points; ++i) {
            x = std::min(x, originalColumn(zbar_symbol_get_loc_x(symbol, i)));
            y = std::min(y, originalRow(zbar_symbol_get_loc_y(symbol, i)));
        }
        if (points == 0)
            x = y = 0;
        found.push_back({name, ToUtf8(data), std::max(x, 0), std::max(y, 0)});
    }
    return found;
}

int Same(int line)
{
    return line;
}

// Maps a line of the compact picture back to the picture's own line.
int OriginalLine(const std::vector<int> &lines, int line)
{
    if (line < 0 || size_t(line) >= lines.size())
        return 0;
    return std::max(lines[size_t(line)], 0);
}

std::vector<FoundCode> ReadLines(const GreyView &view, LinearCodeReader::Lines lines, bool skipBlankLines)
{
    using Lines = LinearCodeReader::Lines;
    if (!skipBlankLines)
        return Scan(view.pixels, view.width, view.height, view.stride, lines, Same, Same);
    if (lines == Lines::Rows) {
        const ScanPlan plan = PlanScan(view.height, [&view](int y) { return RowVaries(view, y); });
        if (plan.everything)
            return Scan(view.pixels, view.width, view.height, view.stride, lines, Same, Same);
        if (plan.lines.empty())
            return {};
        // The kept rows one after the other; filler rows are white.
        const size_t rowBytes = size_t(view.width);
        const std::unique_ptr<uint8_t[]> compact(new uint8_t[plan.lines.size() * rowBytes]);
        for (size_t i = 0; i < plan.lines.size(); ++i) {
            uint8_t *to = compact.get() + i * rowBytes;
            if (plan.lines[i] < 0)
                std::memset(to, 255, rowBytes);
            else
                std::memcpy(to, view.pixels + ptrdiff_t(plan.lines[i]) * view.stride, rowBytes);
        }
        return Scan(compact.get(), view.width, int(plan.lines.size()), view.width, lines,
                    [&plan](int y) { return OriginalLine(plan.lines, y); }, Same);
    }
    const std::vector<uint8_t> varies = ColumnsThatVary(view);
    const ScanPlan plan = PlanScan(view.width, [&varies](int x) { return varies[size_t(x)] != 0; });
    if (plan.everything)
        return Scan(view.pixels, view.width, view.height, view.stride, lines, Same, Same);
    if (plan.lines.empty())
        return {};
    // The kept columns: runs of neighbouring columns are copied together.
    struct Run
    {
        int from, to, length;   // compact column, original column (-1: filler), count
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < plan.lines.size(); ++i) {
        const int original = plan.lines[i];
        if (!runs.empty()) {
            Run &last = runs.back();
            const bool continues = original < 0 ? last.to < 0 : (last.to >= 0 && last.to + last.length == original);
            if (continues) {
                ++last.length;
                continue;
            }
        }
        runs.push_back({int(i), original, 1});
    }
    const int width = int(plan.lines.size());
    const std::unique_ptr<uint8_t[]> compact(new uint8_t[size_t(width) * size_t(view.height)]);
    for (int y = 0; y < view.height; ++y) {
        const uint8_t *from = view.pixels + ptrdiff_t(y) * view.stride;
        uint8_t *to = compact.get() + size_t(y) * size_t(width);
        for (const Run &run : runs) {
            if (run.to < 0)
                std::memset(to + run.from, 255, size_t(run.length));
            else
                std::memcpy(to + run.from, from + run.to, size_t(run.length));
        }
    }
    return Scan(compact.get(), width, view.height, width, lines, Same,
                [&plan](int x) { return OriginalLine(plan.lines, x); });
}

} // namespace

std::vector<FoundCode> LinearCodeReader::Read(const GreyView &view, Lines lines, bool skipBlankLines)
{
    if (!view.pixels || view.width <= 0 || view.height <= 0)
        return {};
    if (lines == Lines::Both)
        return Merge(ReadLines(view, Lines::Rows, skipBlankLines), ReadLines(view, Lines::Columns, skipBlankLines));
    return ReadLines(view, lines, skipBlankLines);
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
        }
    }
    return rows;
}
