#define ZX_USE_UTF8
#include "AztecReader.h"

#include "CodeText.h"
#include "FoundCodeBox.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/Quadrilateral.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/ZXVersion.h>

#include <algorithm>
#include <array>
#include <cstring>

// ZXing-cpp 1.4.0 exports its Aztec detector and its Reed-Solomon decoder but installs
// no header for them; these are their declarations in that version (the detector's
// result as its decoder reads it: the sampled modules, the symbol's corners, then the
// fields of the mode message). Other versions read Aztec codes with ZXing-cpp's own
// reader, whose decoder checks the bits it reads from 2.0 on.
#define XBARCODEKIT_OWN_AZTEC_DATA (ZXING_VERSION_MAJOR == 1 && ZXING_VERSION_MINOR == 4 && ZXING_VERSION_PATCH == 0)

#if XBARCODEKIT_OWN_AZTEC_DATA
namespace ZXing {
class GenericGF
{
public:
    static const GenericGF &AztecData6();
    static const GenericGF &AztecData8();
    static const GenericGF &AztecData10();
    static const GenericGF &AztecData12();
};
bool ReedSolomonDecode(const GenericGF &field, std::vector<int> &message, int numECCodeWords);
namespace Aztec {
struct DetectorResult
{
    BitMatrix bits;
    QuadrilateralI position;
    bool compact = false;
    int nbDatablocks = 0;
    int nbLayers = 0;
    bool readerInit = false;
    // Room to spare, should the library's object ever be a little larger.
    unsigned char reserved[24] = {};
};
DetectorResult Detect(const BitMatrix &image, bool isMirror, bool isPure);
} // namespace Aztec
} // namespace ZXing
#endif

namespace {

using namespace ZXing;

FoundCode CodeOf(std::string bytes, int eci, const QuadrilateralI &position)
{
    FoundCode code;
    code.type = "Aztec";
    // Text as the symbol declares it or as it reads: UTF-8, or ISO 8859-1 (the
    // default character set) when it holds no control characters but tab and line
    // breaks; anything else is binary data and keeps its bytes.
    const bool controls = std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F;
    });
    if (eci == 26 || codetext::IsUtf8(bytes)) {
        code.text = codetext::IsUtf8(bytes) ? bytes : codetext::Latin1ToUtf8(bytes);
        code.bytes = controls ? bytes : code.text;
    } else {
        code.text = codetext::Latin1ToUtf8(bytes);
        code.bytes = controls ? bytes : code.text;
    }
    PlaceAround(code, position);
    return code;
}

#if XBARCODEKIT_OWN_AZTEC_DATA

// The picture as black and white modules for the detector, as ZXing-cpp's own
// local-average binarizer makes it: blocks of 8 x 8 pixels, each cut at the mean of
// the black points of the 5 x 5 blocks around it; a black-and-white picture as it is.
BitMatrix Binarized(const GreyView &view)
{
    BitMatrix image(view.width, view.height);
    const auto pixel = [&view](int x, int y) { return view.pixels[ptrdiff_t(y) * view.stride + x]; };
    if (IsBlackAndWhite(view)) {
        for (int y = 0; y < view.height; ++y) {
            const uint8_t *row = view.pixels + ptrdiff_t(y) * view.stride;
            for (int x = 0; x < view.width; ++x)
                if (row[x] == 0)
                    image.set(x, y);
        }
        return image;
    }
    if (view.width < 40 || view.height < 40) {
        int low = 255, high = 0;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x) {
                low = std::min<int>(low, pixel(x, y));
                high = std::max<int>(high, pixel(x, y));
            }
        const int threshold = (low + high) / 2;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                if (pixel(x, y) <= threshold && low < high)
                    image.set(x, y);
        return image;
    }
    constexpr int kBlock = 8, kMinRange = 24;
    const int blocksWide = (view.width + kBlock - 1) / kBlock, blocksHigh = (view.height + kBlock - 1) / kBlock;
    std::vector<int> black(size_t(blocksWide) * size_t(blocksHigh));
    const auto blackAt = [&](int bx, int by) -> int & { return black[size_t(by) * size_t(blocksWide) + size_t(bx)]; };
    for (int by = 0; by < blocksHigh; ++by) {
        const int top = std::min(by * kBlock, view.height - kBlock);
        for (int bx = 0; bx < blocksWide; ++bx) {
            const int left = std::min(bx * kBlock, view.width - kBlock);
            int sum = 0, low = 255, high = 0;
            for (int y = top; y < top + kBlock; ++y)
                for (int x = left; x < left + kBlock; ++x) {
                    const int value = pixel(x, y);
                    sum += value;
                    low = std::min(low, value);
                    high = std::max(high, value);
                }
            int average = sum / (kBlock * kBlock);
            if (high - low <= kMinRange) {
                // A flat block: lighter than its neighbours' black points, it is paper.
                average = low / 2;
                if (by > 0 && bx > 0) {
                    const int neighbours
                        = (blackAt(bx, by - 1) + 2 * blackAt(bx - 1, by) + blackAt(bx - 1, by - 1)) / 4;
                    if (low < neighbours)
                        average = neighbours;
                }
            }
            blackAt(bx, by) = average;
        }
    }
    for (int by = 0; by < blocksHigh; ++by) {
        const int top = std::min(by * kBlock, view.height - kBlock);
        const int cy = std::clamp(by, 2, std::max(blocksHigh - 3, 2));
        for (int bx = 0; bx < blocksWide; ++bx) {
            const int left = std::min(bx * kBlock, view.width - kBlock);
            const int cx = std::clamp(bx, 2, std::max(blocksWide - 3, 2));
            int sum = 0, count = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (cx + dx >= 0 && cx + dx < blocksWide && cy + dy >= 0 && cy + dy < blocksHigh) {
                        sum += blackAt(cx + dx, cy + dy);
                        ++count;
                    }
            const int threshold = sum / std::max(count, 1);
            for (int y = top; y < top + kBlock; ++y) {
                const uint8_t *row = view.pixels + ptrdiff_t(y) * view.stride;
                for (int x = left; x < left + kBlock; ++x)
                    if (row[x] <= threshold)
                        image.set(x, y);
            }
        }
    }
    return image;
}

// The data bits of the symbol's layers, from the outermost layer in, as ISO/IEC 24778
// lays them: each layer two modules thick, read side by side in pairs, left side,
// bottom, right side, top. Full symbols skip the reference grid lines, one every 16
// modules from the middle.
std::vector<bool> ExtractBits(const BitMatrix &matrix, bool compact, int layers)
{
    const int baseSize = (compact ? 11 : 14) + layers * 4;
    std::vector<int> map(static_cast<size_t>(baseSize));
    if (compact) {
        for (int i = 0; i < baseSize; ++i)
            map[size_t(i)] = i;
    } else {
        const int size = baseSize + 1 + 2 * ((baseSize / 2 - 1) / 15);
        const int originalCentre = baseSize / 2, centre = size / 2;
        for (int i = 0; i < originalCentre; ++i) {
            const int offset = i + i / 15;
            map[size_t(originalCentre - i - 1)] = centre - offset - 1;
            map[size_t(originalCentre + i)] = centre + offset + 1;
        }
    }
    const int total = ((compact ? 88 : 112) + 16 * layers) * layers;
    std::vector<bool> bits(static_cast<size_t>(total));
    const auto get = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < matrix.width() && y < matrix.height() && matrix.get(x, y);
    };
    for (int i = 0, rowOffset = 0; i < layers; ++i) {
        const int rowSize = (layers - i) * 4 + (compact ? 9 : 12);
        const int low = i * 2, high = baseSize - 1 - low;
        for (int j = 0; j < rowSize; ++j) {
            const int columnOffset = j * 2;
            for (int k = 0; k < 2; ++k) {
                bits[size_t(rowOffset + columnOffset + k)] = get(map[size_t(low + k)], map[size_t(low + j)]);
                bits[size_t(rowOffset + 2 * rowSize + columnOffset + k)]
                    = get(map[size_t(low + j)], map[size_t(high - k)]);
                bits[size_t(rowOffset + 4 * rowSize + columnOffset + k)]
                    = get(map[size_t(high - k)], map[size_t(high - j)]);
                bits[size_t(rowOffset + 6 * rowSize + columnOffset + k)]
                    = get(map[size_t(high - j)], map[size_t(low + k)]);
            }
        }
        rowOffset += rowSize * 8;
    }
    return bits;
}

// The data codewords corrected with their Reed-Solomon check words, and the stuffed
// bits taken out again (a codeword of all zeros or all ones but its last bit stands
// for that many bits of one value). False when the errors cannot be corrected.
bool CorrectBits(const std::vector<bool> &raw, int layers, int dataCodewords, std::vector<bool> &corrected)
{
    int size = 12;
    const GenericGF *field = &GenericGF::AztecData12();
    if (layers <= 2) {
        size = 6;
        field = &GenericGF::AztecData6();
    } else if (layers <= 8) {
        size = 8;
        field = &GenericGF::AztecData8();
    } else if (layers <= 22) {
        size = 10;
        field = &GenericGF::AztecData10();
    }
    const int codewords = int(raw.size()) / size;
    if (dataCodewords <= 0 || codewords < dataCodewords)
        return false;
    std::vector<int> words(static_cast<size_t>(codewords));
    for (int i = 0, offset = int(raw.size()) % size; i < codewords; ++i, offset += size) {
        int word = 0;
        for (int bit = 0; bit < size; ++bit)
            word = (word << 1) | (raw[size_t(offset + bit)] ? 1 : 0);
        words[size_t(i)] = word;
    }
    if (!ReedSolomonDecode(*field, words, codewords - dataCodewords))
        return false;
    const int mask = (1 << size) - 1;
    corrected.clear();
    corrected.reserve(size_t(dataCodewords) * size_t(size));
    for (int i = 0; i < dataCodewords; ++i) {
        const int word = words[size_t(i)];
        if (word == 0 || word == mask)
            return false;
        if (word == 1 || word == mask - 1) {
            corrected.insert(corrected.end(), size_t(size - 1), word > 1);
        } else {
            for (int bit = size - 1; bit >= 0; --bit)
                corrected.push_back((word >> bit) & 1);
        }
    }
    return true;
}

#endif

enum class Table { Upper, Lower, Mixed, Punct, Digit, Binary };

// One code of a character table: its characters, or a change of table (a shift for
// one code, or a latch), or FLG(n).
struct Entry
{
    const char *text = nullptr;
    Table to = Table::Upper;
    bool latch = false;
    bool flag = false;
};

constexpr Entry Shift(Table to)
{
    return {nullptr, to, false, false};
}

constexpr Entry Latch(Table to)
{
    return {nullptr, to, true, false};
}

constexpr Entry kFlag {nullptr, Table::Upper, false, true};

// The character tables of ISO/IEC 24778, code by code.
// clang-format off
constexpr std::array<Entry, 32> kUpper = {{
    Shift(Table::Punct), {" "}, {"A"}, {"B"}, {"C"}, {"D"}, {"E"}, {"F"}, {"G"}, {"H"}, {"I"}, {"J"}, {"K"}, {"L"},
    {"M"}, {"N"}, {"O"}, {"P"}, {"Q"}, {"R"}, {"S"}, {"T"}, {"U"}, {"V"}, {"W"}, {"X"}, {"Y"}, {"Z"},
    Latch(Table::Lower), Latch(Table::Mixed), Latch(Table::Digit), Shift(Table::Binary)}};
constexpr std::array<Entry, 32> kLower = {{
    Shift(Table::Punct), {" "}, {"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}, {"h"}, {"i"}, {"j"}, {"k"}, {"l"},
    {"m"}, {"n"}, {"o"}, {"p"}, {"q"}, {"r"}, {"s"}, {"t"}, {"u"}, {"v"}, {"w"}, {"x"}, {"y"}, {"z"},
    Shift(Table::Upper), Latch(Table::Mixed), Latch(Table::Digit), Shift(Table::Binary)}};
constexpr std::array<Entry, 32> kMixed = {{
    Shift(Table::Punct), {" "}, {"\x01"}, {"\x02"}, {"\x03"}, {"\x04"}, {"\x05"}, {"\x06"}, {"\x07"}, {"\b"}, {"\t"},
    {"\n"}, {"\x0b"}, {"\f"}, {"\r"}, {"\x1b"}, {"\x1c"}, {"\x1d"}, {"\x1e"}, {"\x1f"}, {"@"}, {"\\"}, {"^"}, {"_"},
    {"`"}, {"|"}, {"~"}, {"\x7f"}, Latch(Table::Lower), Latch(Table::Upper), Latch(Table::Punct), Shift(Table::Binary)}};
constexpr std::array<Entry, 32> kPunct = {{
    kFlag, {"\r"}, {"\r\n"}, {". "}, {", "}, {": "}, {"!"}, {"\""}, {"#"}, {"$"}, {"%"}, {"&"}, {"'"}, {"("}, {")"},
    {"*"}, {"+"}, {","}, {"-"}, {"."}, {"/"}, {":"}, {";"}, {"<"}, {"="}, {">"}, {"?"}, {"["}, {"]"}, {"{"}, {"}"},
    Latch(Table::Upper)}};
constexpr std::array<Entry, 16> kDigit = {{
    Shift(Table::Punct), {" "}, {"0"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}, {"7"}, {"8"}, {"9"}, {","}, {"."},
    Latch(Table::Upper), Shift(Table::Upper)}};
// clang-format on

Entry EntryOf(Table table, int code)
{
    switch (table) {
    case Table::Upper:
        return kUpper[size_t(code)];
    case Table::Lower:
        return kLower[size_t(code)];
    case Table::Mixed:
        return kMixed[size_t(code)];
    case Table::Punct:
        return kPunct[size_t(code)];
    case Table::Digit:
        return kDigit[size_t(code)];
    case Table::Binary:
        break;
    }
    return {};
}

struct Decoded
{
    std::string bytes;
    int eci = -1;
    bool paddingReadsAsBinaryShift = false;
};

// The content of the corrected data bits. Every read checks that its bits are there:
// the padding at the end (ones, to the end of the last codeword) may begin a shift or
// a binary shift whose data never comes, and reading stops there.
bool DecodeContent(const std::vector<bool> &bits, Decoded &decoded)
{
    const size_t end = bits.size();
    size_t index = 0;
    const auto read = [&](int count) {
        int value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 1) | (bits[index++] ? 1 : 0);
        return value;
    };
    const auto left = [&] { return end - index; };
    Table latch = Table::Upper, shift = Table::Upper;
    while (index < end) {
        if (shift == Table::Binary) {
            if (left() < 5)
                break;
            int length = read(5);
            if (length == 0) {
                if (left() < 11)
                    break;
                length = read(11) + 31;
            }
            if (left() < size_t(length) * 8) {
                // Only padding can end like this.
                decoded.paddingReadsAsBinaryShift = true;
                break;
            }
            for (int i = 0; i < length; ++i)
                decoded.bytes += char(read(8));
            shift = latch;
            continue;
        }
        const int size = shift == Table::Digit ? 4 : 5;
        if (left() < size_t(size))
            break;
        const Entry entry = EntryOf(shift, read(size));
        if (entry.flag) {
            if (left() < 3)
                break;
            int n = read(3);
            if (n == 0) {
                // FNC1: a GS1 symbol when it comes first, a group separator after that.
                if (!decoded.bytes.empty())
                    decoded.bytes += '\x1d';
            } else if (n == 7) {
                return false;
            } else {
                if (left() < size_t(4 * n))
                    break;
                int eci = 0;
                while (n-- > 0) {
                    const int digit = read(4);
                    if (digit < 2 || digit > 11)
                        return false;
                    eci = eci * 10 + digit - 2;
                }
                decoded.eci = eci;
            }
            shift = latch;
        } else if (!entry.text) {
            // ISO/IEC 24778 ends a shift in the mode it was made from, a shift included.
            latch = shift;
            shift = entry.to;
            if (entry.latch)
                latch = shift;
        } else {
            decoded.bytes += entry.text;
            shift = latch;
        }
    }
    return true;
}

} // namespace

std::vector<AztecReader::Symbol> AztecReader::ReadSymbols(const GreyView &view)
{
    std::vector<Symbol> symbols;
    if (!view.pixels || view.width <= 0 || view.height <= 0)
        return symbols;
#if XBARCODEKIT_OWN_AZTEC_DATA
    const BitMatrix image = Binarized(view);
    for (bool mirrored : {false, true}) {
        const Aztec::DetectorResult detected = Aztec::Detect(image, mirrored, false);
        if (detected.bits.width() <= 0 || detected.nbLayers <= 0 || detected.nbLayers > 32)
            continue;
        std::vector<bool> corrected;
        Decoded decoded;
        if (!CorrectBits(ExtractBits(detected.bits, detected.compact, detected.nbLayers), detected.nbLayers,
                detected.nbDatablocks, corrected)
            || !DecodeContent(corrected, decoded))
            continue;
        symbols.push_back(
            {CodeOf(std::move(decoded.bytes), decoded.eci, detected.position), decoded.paddingReadsAsBinaryShift});
        break;
    }
#else
    DecodeHints hints;
    hints.setFormats(BarcodeFormat::Aztec);
    hints.setTryDownscale(false);
    const ImageView image(view.pixels, view.width, view.height, ImageFormat::Lum, view.stride);
    for (const Result &result : ReadBarcodes(image, hints)) {
        if (!result.isValid())
            continue;
        const ByteArray &bytes = result.bytes();
        symbols.push_back({CodeOf(std::string(bytes.begin(), bytes.end()), -1, result.position()), false});
    }
#endif
    return symbols;
}

std::vector<FoundCode> AztecReader::Read(const GreyView &view)
{
    std::vector<FoundCode> codes;
    for (Symbol &symbol : ReadSymbols(view))
        codes.push_back(std::move(symbol.code));
    return codes;
}
