#include "LinearCodeReader.h"

#include <zbar.h>

// In C++ the zbar header declares its C interface inside namespace zbar.
using namespace zbar;

#include <algorithm>
#include <memory>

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

} // namespace

std::vector<FoundCode> LinearCodeReader::Read(const GreyView &view, Lines lines)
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
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_X_DENSITY, lines == Lines::Rows ? 0 : kScanDensity);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_Y_DENSITY, lines == Lines::Columns ? 0 : kScanDensity);

    // zbar wants rows without padding: hand it the padded rows as one wider picture
    // and crop the scan to the real width, so the padding bytes are never read.
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), static_cast<unsigned>(view.stride), static_cast<unsigned>(view.height));
    zbar_image_set_crop(image.get(), 0, 0, static_cast<unsigned>(view.width), static_cast<unsigned>(view.height));
    zbar_image_set_data(image.get(), view.pixels, static_cast<unsigned long>(view.stride) * view.height, nullptr);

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
        int x = view.width, y = view.height;
        const unsigned points = zbar_symbol_get_loc_size(symbol);
        for (unsigned i = 0; i < points; ++i) {
            x = std::min(x, zbar_symbol_get_loc_x(symbol, i));
            y = std::min(y, zbar_symbol_get_loc_y(symbol, i));
        }
        if (points == 0)
            x = y = 0;
        found.push_back({name, ToUtf8(data), std::max(x, 0), std::max(y, 0)});
    }
    return found;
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
