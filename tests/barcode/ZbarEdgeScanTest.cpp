// The library's edge finder stands in for zbar's own inside zbar's image scanner. These
// tests step it beside zbar's (from the system's shared libzbar, untouched) over the
// same lines, each with decoders of its own, and require the same answer at every
// pixel: the symbol reported, the edge, the width passed on and the colour.

#include "ZbarEdgeScan.h"
#include "BarcodePage.h"

#include <gtest/gtest.h>

#include <QImage>

#include <dlfcn.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// zbar's own scanner and decoder operations, from the shared library.
struct ZbarOwn
{
    void *handle = nullptr;
    decltype(&zbar::zbar_decoder_create) decoderCreate = nullptr;
    decltype(&zbar::zbar_decoder_destroy) decoderDestroy = nullptr;
    decltype(&zbar::zbar_decoder_set_config) decoderSetConfig = nullptr;
    decltype(&zbar::zbar_decoder_get_data) decoderData = nullptr;
    decltype(&zbar::zbar_decoder_get_data_length) decoderDataLength = nullptr;
    decltype(&zbar::zbar_scanner_create) create = nullptr;
    decltype(&zbar::zbar_scanner_destroy) destroy = nullptr;
    decltype(&zbar::zbar_scan_y) scanY = nullptr;
    decltype(&zbar::zbar_scanner_flush) flush = nullptr;
    decltype(&zbar::zbar_scanner_new_scan) newScan = nullptr;
    decltype(&zbar::zbar_scanner_get_width) width = nullptr;
    decltype(&zbar::zbar_scanner_get_edge) edge = nullptr;
    decltype(&zbar::zbar_scanner_get_color) color = nullptr;

    bool Load()
    {
        // Its own definitions first, whatever the test program holds of the same names.
        handle = dlopen("libzbar.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!handle)
            return false;
        const auto bind = [this](auto &entry, const char *name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(handle, name));
            return entry != nullptr;
        };
        return bind(decoderCreate, "zbar_decoder_create") && bind(decoderDestroy, "zbar_decoder_destroy")
            && bind(decoderSetConfig, "zbar_decoder_set_config") && bind(decoderData, "zbar_decoder_get_data")
            && bind(decoderDataLength, "zbar_decoder_get_data_length") && bind(create, "zbar_scanner_create")
            && bind(destroy, "zbar_scanner_destroy") && bind(scanY, "zbar_scan_y") && bind(flush, "zbar_scanner_flush")
            && bind(newScan, "zbar_scanner_new_scan") && bind(width, "zbar_scanner_get_width")
            && bind(edge, "zbar_scanner_get_edge") && bind(color, "zbar_scanner_get_color");
    }
};

struct Counts
{
    int edges = 0;
    int symbols = 0;
};

// Runs both edge finders along the lines, ending each line as zbar's image scanner
// does (two flushes and a new scan), and compares them at every pixel.
Counts ExpectSameEdges(const ZbarOwn &own, const std::vector<std::vector<uint8_t>> &lines)
{
    Counts counts;
    zbar::zbar_decoder_t *ownDecoder = own.decoderCreate();
    zbar::zbar_decoder_t *decoder = zbar::zbar_decoder_create();
    own.decoderSetConfig(ownDecoder, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_decoder_set_config(decoder, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    // Every linear symbology, reported from one reading (a QR finder pattern is
    // reported without data).
    for (zbar::zbar_symbol_type_t type : {zbar::ZBAR_EAN8, zbar::ZBAR_UPCE, zbar::ZBAR_ISBN10, zbar::ZBAR_UPCA,
             zbar::ZBAR_EAN13, zbar::ZBAR_ISBN13, zbar::ZBAR_I25, zbar::ZBAR_DATABAR, zbar::ZBAR_DATABAR_EXP,
             zbar::ZBAR_CODABAR, zbar::ZBAR_CODE39, zbar::ZBAR_CODE93, zbar::ZBAR_CODE128}) {
        own.decoderSetConfig(ownDecoder, type, zbar::ZBAR_CFG_UNCERTAINTY, 0);
        zbar::zbar_decoder_set_config(decoder, type, zbar::ZBAR_CFG_UNCERTAINTY, 0);
    }
    own.decoderSetConfig(ownDecoder, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_decoder_set_config(decoder, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_scanner_t *ownScanner = own.create(ownDecoder);
    zbar::zbar_scanner_t *scanner = zbar::zbar_scanner_create(decoder);
    // A symbol is complete after a pixel or after the flush at the end of its line.
    const auto countSymbol = [&](zbar::zbar_symbol_type_t type) {
        if (type <= zbar::ZBAR_PARTIAL)
            return;
        ++counts.symbols;
        EXPECT_EQ(std::string(zbar::zbar_decoder_get_data(decoder), zbar::zbar_decoder_get_data_length(decoder)),
            std::string(own.decoderData(ownDecoder), own.decoderDataLength(ownDecoder)));
    };
    unsigned lastEdge = zbar::zbar_scanner_get_edge(scanner, 0, 5);
    for (size_t l = 0; l < lines.size(); ++l) {
        for (size_t x = 0; x < lines[l].size(); ++x) {
            const int y = lines[l][x];
            const zbar::zbar_symbol_type_t expected = own.scanY(ownScanner, y);
            const zbar::zbar_symbol_type_t got = xbarcodekit_zbar_scan_y(scanner, y);
            const unsigned edge = zbar::zbar_scanner_get_edge(scanner, 0, 5);
            const bool same = got == expected && zbar::zbar_scanner_get_width(scanner) == own.width(ownScanner)
                && edge == own.edge(ownScanner, 0, 5) && zbar::zbar_scanner_get_color(scanner) == own.color(ownScanner);
            if (!same) {
                ADD_FAILURE() << "line " << l << ", pixel " << x << ": symbol " << got << " (zbar " << expected
                              << "), width " << zbar::zbar_scanner_get_width(scanner) << " (zbar "
                              << own.width(ownScanner) << ")";
                return counts;
            }
            counts.edges += edge != lastEdge;
            lastEdge = edge;
            countSymbol(got);
        }
        for (int i = 0; i < 2; ++i) {
            const zbar::zbar_symbol_type_t got = zbar::zbar_scanner_flush(scanner);
            EXPECT_EQ(got, own.flush(ownScanner));
            countSymbol(got);
        }
        EXPECT_EQ(zbar::zbar_scanner_new_scan(scanner), own.newScan(ownScanner));
        lastEdge = zbar::zbar_scanner_get_edge(scanner, 0, 5);
    }
    zbar::zbar_scanner_destroy(scanner);
    own.destroy(ownScanner);
    zbar::zbar_decoder_destroy(decoder);
    own.decoderDestroy(ownDecoder);
    return counts;
}

using Lines = std::vector<std::vector<uint8_t>>;

// Lines of pixels made by `pixel(random, x)`, of lengths from 1 to 3000.
template<typename Pixel> Lines RandomLines(unsigned seed, int count, Pixel pixel)
{
    std::mt19937 random(seed);
    Lines lines(static_cast<size_t>(count));
    for (auto &line : lines) {
        line.resize(1 + random() % 3000);
        for (size_t x = 0; x < line.size(); ++x)
            line[x] = pixel(random, x);
    }
    return lines;
}

// Black and white runs of 1 to `longest` pixels: over long runs the threshold set at an
// edge fades back to its minimum.
Lines RunLines(unsigned seed, int count, unsigned longest)
{
    std::mt19937 random(seed);
    Lines lines(static_cast<size_t>(count));
    for (auto &line : lines) {
        const size_t length = 1 + random() % 3000;
        uint8_t value = random() % 2 ? 255 : 0;
        while (line.size() < length) {
            line.insert(line.end(), std::min<size_t>(1 + random() % longest, length - line.size()), value);
            value = uint8_t(255 - value);
        }
    }
    return lines;
}

// The rows of printed codes, blurred and with camera noise, as photographs show them.
Lines CodeRows(unsigned seed)
{
    const char *codes[][2] = {{"Code128", "TERVIO-EDGES"}, {"EAN-13", "4006381333931"}, {"ITF", "1234567890"},
        {"Code39", "EDGE39"}, {"Codabar", "A123456A"}, {"UPC-A", "036000291452"}};
    std::mt19937 random(seed);
    Lines lines;
    for (const auto &code : codes) {
        for (int scale : {2, 3, 4}) {
            const QImage image
                = barcodepage::RenderCode(code[0], code[1], scale, 4).convertToFormat(QImage::Format_Grayscale8);
            if (image.isNull())
                continue;
            const uint8_t *row = image.constScanLine(image.height() / 2);
            for (int noise : {0, 6, 20}) {
                std::vector<uint8_t> line(size_t(image.width()));
                for (int x = 0; x < image.width(); ++x) {
                    // A blur of three pixels, darker paper, and noise.
                    const int left = row[std::max(x - 1, 0)], right = row[std::min(x + 1, image.width() - 1)];
                    const int value = (left + 2 * row[x] + right) / 4 * 3 / 4 + 40;
                    line[size_t(x)]
                        = uint8_t(std::clamp(value + int(random() % unsigned(2 * noise + 1)) - noise, 0, 255));
                }
                lines.push_back(std::move(line));
            }
        }
    }
    return lines;
}

} // namespace

TEST(ZbarEdgeScan, FindsTheEdgesZbarFinds)
{
    ZbarOwn own;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's runtime refuses libraries opened with their own definitions first.
    GTEST_SKIP() << "AddressSanitizer cannot load libzbar.so.0 with RTLD_DEEPBIND";
#endif
    ASSERT_TRUE(own.Load()) << "the system's libzbar.so.0 and its scanner operations";
    struct Row
    {
        const char *name;
        Lines lines;
        int minimumSymbols;
    };
    const std::vector<Row> rows = {
        {"noise over the whole range", RandomLines(1, 40, [](std::mt19937 &r, size_t) { return uint8_t(r()); }), 0},
        {"faint noise on one grey", RandomLines(2, 40, [](std::mt19937 &r, size_t) { return uint8_t(120 + r() % 13); }),
            0},
        {"faint noise on a slope",
            RandomLines(3, 40, [](std::mt19937 &r, size_t x) { return uint8_t(40 + x / 20 + r() % 7); }), 0},
        {"one grey", RandomLines(4, 10, [](std::mt19937 &, size_t) { return uint8_t(90); }), 0},
        {"short black and white runs", RunLines(5, 60, 12), 0},
        {"long black and white runs", RunLines(6, 60, 400), 0},
        {"printed codes", CodeRows(7), 20},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Counts counts = ExpectSameEdges(own, row.lines);
        EXPECT_GE(counts.symbols, row.minimumSymbols);
        if (std::string(row.name) != "one grey") {
            EXPECT_GT(counts.edges, 0);
        }
    }
}
