#define ZX_USE_UTF8
#include "CheckedLinearReader.h"

#include "FoundCodeBox.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace ZXing;

// The symbologies ZXing-cpp reads here.
constexpr BarcodeFormat kZXingFormats[] = {BarcodeFormat::Code128, BarcodeFormat::EAN13, BarcodeFormat::EAN8,
    BarcodeFormat::UPCA, BarcodeFormat::UPCE, BarcodeFormat::DataBarExpanded};

// Thresholds of the search, in one place.
struct Limits
{
    // Codes looked for in one picture, and searches made for them (a code found again
    // where it was painted over is painted over more widely and costs a search).
    int maxCodes = 16;
    int maxSearches = 24;
    // Around a code found, the part painted over reaches this share of its length
    // beyond its box (its quiet zones and the ends of its bars), at least minMargin
    // pixels.
    int marginPerCent = 12;
    int minMargin = 6;
    // Around a code only zbar read, ZXing-cpp reads a part as long as the code again on
    // every side and this share of the picture's longer side more.
    int partPerCent = 12;
};
constexpr Limits kLimits;

bool IsEanOrUpc(const std::string &type)
{
    return type == "EAN-13" || type == "EAN-8" || type == "UPC-A" || type == "UPC-E";
}

bool ReadByZXing(const std::string &type)
{
    for (BarcodeFormat format : kZXingFormats)
        if (type == ToString(format))
            return true;
    return false;
}

// Codes of one family can be readings of the same symbol: a UPC-A is an EAN-13 whose
// first digit is 0.
int FamilyOf(const std::string &type)
{
    if (IsEanOrUpc(type))
        return 1;
    if (type == "Code128")
        return 2;
    if (type == "DataBarExpanded")
        return 3;
    return 0;
}

// The number as an EAN-13 gives it, for comparing UPC-A and EAN-13 readings.
std::string AsEan13(const FoundCode &code)
{
    return code.type == "UPC-A" ? "0" + code.bytes : code.bytes;
}

bool SameContent(const FoundCode &a, const FoundCode &b)
{
    if (FamilyOf(a.type) != FamilyOf(b.type))
        return false;
    return IsEanOrUpc(a.type) ? AsEan13(a) == AsEan13(b) : a.bytes == b.bytes;
}

struct Box
{
    int left, top, right, bottom; // right and bottom exclusive
};

Box Widened(const FoundCode &code, int margin, int width, int height)
{
    return {std::max(code.x - margin, 0), std::max(code.y - margin, 0), std::min(code.right + margin, width),
        std::min(code.bottom + margin, height)};
}

bool Overlap(const Box &a, const Box &b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

FoundCode FoundCodeOf(const Result &result, int offsetX, int offsetY)
{
    const Position &position = result.position();
    FoundCode code;
    code.type = ToString(result.format());
    code.text = result.format() == BarcodeFormat::DataBarExpanded ? CheckedLinearReader::ElementStringOf(result.text())
                                                                  : result.text();
    code.bytes = code.text;
    PlaceAround(code, position, offsetX, offsetY);
    return code;
}

// The bars of a linear code reach beyond the lines it was read on, across them: the
// box is grown across the lines for as long as each next line over the code's length
// looks like the one before it (a mean difference under a quarter of the contrast of
// the code's middle line), at most by the code's length on each side. Quiet paper
// beyond the ends of the bars differs from the bars, or has no contrast of its own.
FoundCode GrownAcrossLines(const GreyView &view, FoundCode code)
{
    const bool alongRows = code.right - code.x >= code.bottom - code.y;
    const int from = alongRows ? code.x : code.y, to = alongRows ? code.right : code.bottom;
    const int length = to - from;
    const int lines = alongRows ? view.height : view.width;
    if (length < 4)
        return code;
    const auto at = [&](int line, int along) {
        return alongRows ? view.pixels[ptrdiff_t(line) * view.stride + along]
                         : view.pixels[ptrdiff_t(along) * view.stride + line];
    };
    const int middle = alongRows ? (code.y + code.bottom) / 2 : (code.x + code.right) / 2;
    int low = 255, high = 0;
    for (int i = from; i < to; ++i) {
        low = std::min<int>(low, at(middle, i));
        high = std::max<int>(high, at(middle, i));
    }
    const long limit = long(high - low) * length / 4;
    // A line like the one before it that still holds bars: blank paper is alike too.
    const auto alike = [&](int a, int b) {
        long difference = 0;
        int lineLow = 255, lineHigh = 0;
        for (int i = from; i < to; ++i) {
            difference += std::abs(int(at(a, i)) - int(at(b, i)));
            lineLow = std::min<int>(lineLow, at(a, i));
            lineHigh = std::max<int>(lineHigh, at(a, i));
        }
        return difference < limit && 2 * (lineHigh - lineLow) >= high - low;
    };
    int first = alongRows ? code.y : code.x, last = (alongRows ? code.bottom : code.right) - 1;
    const int reachFirst = std::max(first - length, 0), reachLast = std::min(last + length, lines - 1);
    while (first > reachFirst && alike(first - 1, first))
        --first;
    while (last < reachLast && alike(last + 1, last))
        ++last;
    if (alongRows) {
        code.y = first;
        code.bottom = last + 1;
    } else {
        code.x = first;
        code.right = last + 1;
    }
    return code;
}

int MarginOf(const FoundCode &code)
{
    const int length = std::max(code.right - code.x, code.bottom - code.y);
    return std::max(length * kLimits.marginPerCent / 100, kLimits.minMargin);
}

} // namespace

namespace {

// One code after the other along the rows of the picture (bars standing upright, give
// or take 45 degrees).
std::vector<FoundCode> SearchAlongRows(const GreyView &view)
{
    std::vector<FoundCode> found;
    DecodeHints hints;
    BarcodeFormats formats;
    for (BarcodeFormat format : kZXingFormats)
        formats |= format;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    // ZXing-cpp 1.4.0 places the codes it finds in a turned picture wrongly, so the
    // caller turns the picture itself.
    hints.setTryRotate(false);
    // One code per search: see the class comment.
    hints.setMaxNumberOfSymbols(1);
    // Linear codes are read along lines at full size; reduced copies of the picture,
    // made anew for every search, add nothing for them that zbar's scan does not find.
    hints.setTryDownscale(false);
    // Its local-average binarizer makes a black-and-white picture again out of one.
    if (IsBlackAndWhite(view))
        hints.setBinarizer(Binarizer::FixedThreshold);

    // The picture is copied once a code is to be painted over.
    std::vector<uint8_t> copy;
    GreyView current = view;
    std::vector<int> margins;
    for (int search = 0; search < kLimits.maxSearches && int(found.size()) < kLimits.maxCodes; ++search) {
        const ImageView image(current.pixels, current.width, current.height, ImageFormat::Lum, current.stride);
        const Results results = ReadBarcodes(image, hints);
        if (results.empty() || !results.front().isValid())
            break;
        const FoundCode code = GrownAcrossLines(current, FoundCodeOf(results.front(), 0, 0));
        // The same code read again beside the part painted over, over the same span
        // along its lines and less than half its length across them (as ZXing-cpp
        // itself takes two readings for one code): the rest of its bars. An equal code
        // beside it along the lines is another label.
        size_t index = found.size();
        for (size_t i = 0; i < found.size(); ++i) {
            const FoundCode &known = found[i];
            const bool alongRows = known.right - known.x >= known.bottom - known.y;
            const int near = std::max(known.right - known.x, known.bottom - known.y) / 2;
            const Box across = alongRows ? Box {known.x, known.y - near, known.right, known.bottom + near}
                                         : Box {known.x - near, known.y, known.right + near, known.bottom};
            if (known.type == code.type && known.bytes == code.bytes
                && Overlap(across, Widened(code, 0, view.width, view.height)))
                index = i;
        }
        if (index == found.size()) {
            found.push_back(code);
            margins.push_back(MarginOf(code));
        } else {
            FoundCode &known = found[index];
            known.x = std::min(known.x, code.x);
            known.y = std::min(known.y, code.y);
            known.right = std::max(known.right, code.right);
            known.bottom = std::max(known.bottom, code.bottom);
        }
        if (copy.empty()) {
            copy.resize(size_t(view.width) * size_t(view.height));
            for (int y = 0; y < view.height; ++y)
                std::memcpy(copy.data() + size_t(y) * size_t(view.width), view.pixels + ptrdiff_t(y) * view.stride,
                    size_t(view.width));
            current = {copy.data(), view.width, view.height, view.width};
        }
        // Where the code was read this time, and for a code read again as widely as
        // its margin has grown.
        const Box box = Widened(code, margins[index], view.width, view.height);
        for (int y = box.top; y < box.bottom; ++y)
            std::memset(
                copy.data() + size_t(y) * size_t(view.width) + size_t(box.left), 255, size_t(box.right - box.left));
    }
    return found;
}

} // namespace

std::vector<FoundCode> CheckedLinearReader::ReadWithZXing(const GreyView &view)
{
    if (!view.pixels || view.width <= 0 || view.height <= 0)
        return {};
    std::vector<FoundCode> found = SearchAlongRows(view);
    // Codes lying on their side are read along the rows of the picture turned over its
    // diagonal, and placed back.
    std::vector<uint8_t> turned(size_t(view.width) * size_t(view.height));
    for (int y = 0; y < view.height; ++y) {
        const uint8_t *row = view.pixels + ptrdiff_t(y) * view.stride;
        for (int x = 0; x < view.width; ++x)
            turned[size_t(x) * size_t(view.height) + size_t(y)] = row[x];
    }
    for (FoundCode code : SearchAlongRows({turned.data(), view.height, view.width, view.height})) {
        std::swap(code.x, code.y);
        std::swap(code.right, code.bottom);
        // A code at about 45 degrees is read both ways.
        const bool known = std::any_of(found.begin(), found.end(), [&](const FoundCode &other) {
            return other.type == code.type && other.bytes == code.bytes
                && Overlap(Widened(other, 0, view.width, view.height), Widened(code, 0, view.width, view.height));
        });
        if (!known)
            found.push_back(std::move(code));
    }
    return found;
}

std::vector<FoundCode> CheckedLinearReader::Join(
    const GreyView &view, std::vector<FoundCode> zxingCodes, const std::vector<FoundCode> &zbarCodes)
{
    std::vector<FoundCode> codes = std::move(zxingCodes);
    const size_t fromZXing = codes.size();
    const int longer = std::max(view.width, view.height);
    for (const FoundCode &zbar : zbarCodes) {
        if (!ReadByZXing(zbar.type)) {
            codes.push_back(zbar);
            continue;
        }
        // The same code, or another reading of a symbol ZXing-cpp read: its reading stands.
        const Box zbarBox = Widened(zbar, MarginOf(zbar), view.width, view.height);
        const bool known = std::any_of(codes.begin(), codes.begin() + ptrdiff_t(fromZXing), [&](const FoundCode &code) {
            return SameContent(code, zbar)
                || (FamilyOf(code.type) == FamilyOf(zbar.type)
                    && Overlap(Widened(code, MarginOf(code), view.width, view.height), zbarBox));
        });
        if (known)
            continue;
        // Only zbar saw it: ZXing-cpp reads the part of the picture around it.
        const int reach = std::max(zbar.right - zbar.x, zbar.bottom - zbar.y) + longer * kLimits.partPerCent / 100;
        const Box part = Widened(zbar, reach, view.width, view.height);
        const GreyView partView {view.pixels + ptrdiff_t(part.top) * view.stride + part.left, part.right - part.left,
            part.bottom - part.top, view.stride};
        bool confirmed = false;
        for (FoundCode again : ReadWithZXing(partView)) {
            if (FamilyOf(again.type) != FamilyOf(zbar.type))
                continue;
            again.x += part.left;
            again.right += part.left;
            again.y += part.top;
            again.bottom += part.top;
            confirmed = true;
            // Equal labels side by side are each a code of their own.
            const bool listed = std::any_of(codes.begin(), codes.end(), [&](const FoundCode &code) {
                return SameContent(code, again)
                    && Overlap(Widened(code, MarginOf(code), view.width, view.height),
                        Widened(again, 0, view.width, view.height));
            });
            if (!listed)
                codes.push_back(again);
        }
        // An EAN or UPC number zbar alone reads may be pieced together from halves of
        // different lines; another symbology it reads on one line.
        if (!confirmed && !IsEanOrUpc(zbar.type)) {
            const bool listed = std::any_of(
                codes.begin(), codes.end(), [&](const FoundCode &code) { return SameContent(code, zbar); });
            if (!listed)
                codes.push_back(zbar);
        }
    }
    return codes;
}

namespace {

// GS1 application identifiers whose data has a predefined length, by their first two
// digits, with the length of identifier and data together.
struct PredefinedLength
{
    char prefix[3];
    int length;
};
constexpr PredefinedLength kPredefinedLengths[] = {
    {"00", 20},
    {"01", 16},
    {"02", 16},
    {"03", 16},
    {"04", 18},
    {"11", 8},
    {"12", 8},
    {"13", 8},
    {"14", 8},
    {"15", 8},
    {"16", 8},
    {"17", 8},
    {"18", 8},
    {"19", 8},
    {"20", 4},
    {"31", 10},
    {"32", 10},
    {"33", 10},
    {"34", 10},
    {"35", 10},
    {"36", 10},
    {"41", 16},
};

bool HasPredefinedLength(const std::string &field)
{
    for (const PredefinedLength &row : kPredefinedLengths)
        if (field.compare(0, 2, row.prefix) == 0)
            return int(field.size()) == row.length;
    return false;
}

// Where a bracketed identifier "(" + 2 to 4 digits + ")" starts at `at`, its length;
// 0 when none does.
size_t IdentifierAt(const std::string &text, size_t at)
{
    if (at >= text.size() || text[at] != '(')
        return 0;
    size_t digits = 0;
    while (at + 1 + digits < text.size() && text[at + 1 + digits] >= '0' && text[at + 1 + digits] <= '9')
        ++digits;
    if (digits < 2 || digits > 4 || at + 1 + digits >= text.size() || text[at + 1 + digits] != ')')
        return 0;
    return digits + 2;
}

} // namespace

std::string CheckedLinearReader::ElementStringOf(const std::string &bracketed)
{
    if (IdentifierAt(bracketed, 0) == 0)
        return bracketed;
    std::vector<std::string> fields;
    size_t at = 0;
    while (at < bracketed.size()) {
        const size_t identifier = IdentifierAt(bracketed, at);
        if (identifier == 0)
            return bracketed;
        std::string field = bracketed.substr(at + 1, identifier - 2);
        size_t end = at + identifier;
        while (end < bracketed.size() && IdentifierAt(bracketed, end) == 0)
            ++end;
        field += bracketed.substr(at + identifier, end - at - identifier);
        fields.push_back(std::move(field));
        at = end;
    }
    std::string elements;
    for (size_t i = 0; i < fields.size(); ++i) {
        elements += fields[i];
        if (i + 1 < fields.size() && !HasPredefinedLength(fields[i]))
            elements += '\x1d';
    }
    return elements;
}
