// The exported operations of libXBarcodeKit.so. One decode runs the matrix reader
// (ZXing-cpp) and the linear readers (zbar, and ZXing-cpp for the symbologies zbar
// decodes wrongly, see CheckedLinearReader) side by side on the same pixels and keeps
// their codes, in reading order, until the next decode.

#include "XBarcodeKit.h"

#include "CheckedLinearReader.h"
#include "FoundCode.h"
#include "GreyView.h"
#include "LinearCodeReader.h"
#include "MatrixCodeReader.h"

#include <algorithm>
#include <climits>
#include <future>
#include <mutex>
#include <vector>

#define XBARCODEKIT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Pictures larger than this in either direction are refused rather than risking the
// size arithmetic of the readers.
constexpr int kMaxSide = 1 << 15;

std::mutex g_mutex;
std::vector<FoundCode> g_codes;

const FoundCode *CodeAt(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= g_codes.size())
        return nullptr;
    return &g_codes[static_cast<size_t>(index)];
}

// Reading order: top to bottom, then left to right.
void SortInReadingOrder(std::vector<FoundCode> &codes)
{
    std::stable_sort(codes.begin(), codes.end(), [](const FoundCode &a, const FoundCode &b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
}

// The readers one after the other on the calling thread, for callers that read
// several pictures at once and so keep the cores busy themselves.
std::vector<FoundCode> ReadAllInTurn(const GreyView &view)
{
    std::vector<FoundCode> codes =
        CheckedLinearReader::Read(view, LinearCodeReader::Read(view, LinearCodeReader::Lines::Both));
    std::vector<FoundCode> more = MatrixCodeReader::Read(view);
    codes.insert(codes.end(), more.begin(), more.end());
    SortInReadingOrder(codes);
    return codes;
}

std::vector<FoundCode> ReadAll(const GreyView &view)
{
    // The readers share nothing, so the matrix reader and zbar's column scan run on
    // threads of their own while this one does zbar's row scan: three pieces of about
    // the same size for two or more cores. The futures join them before this function
    // returns.
    auto matrix = std::async(std::launch::async, [view] { return MatrixCodeReader::Read(view); });
    auto columns = std::async(std::launch::async,
                              [view] { return LinearCodeReader::Read(view, LinearCodeReader::Lines::Columns); });
    auto linear = std::async(std::launch::async, [view] { return CheckedLinearReader::Search(view); });
    std::vector<FoundCode> codes;
    try {
        codes = LinearCodeReader::Read(view, LinearCodeReader::Lines::Rows);
    } catch (...) {
        codes.clear();
    }
    try {
        codes = LinearCodeReader::Merge(std::move(codes), columns.get());
    } catch (...) {
    }
    try {
        codes = CheckedLinearReader::Join(view, linear.get(), codes);
    } catch (...) {
        codes.clear();
    }
    try {
        std::vector<FoundCode> more = matrix.get();
        codes.insert(codes.end(), more.begin(), more.end());
    } catch (...) {
    }
    SortInReadingOrder(codes);
    return codes;
}

// For the reentrant decode, whose callers read several pictures at once: a grey
// picture (the program's first pass, which holds the most to read: its linear codes are
// also searched by ZXing-cpp, see CheckedLinearReader) with its readers side by side, so
// that it does not hold up the black-and-white copies read beside it; those copies in
// turn on the calling thread.
std::vector<FoundCode> ReadEach(const GreyView &view)
{
    return IsBlackAndWhite(view) ? ReadAllInTurn(view) : ReadAll(view);
}

} // namespace

XBARCODEKIT_EXPORT int LaLibBarcode_Decode(const uint8_t *pixels, int width, int height)
{
    std::lock_guard lock(g_mutex);
    g_codes.clear();
    if (!pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return 0;
    const GreyView view{pixels, width, height, (width + 3) & ~3};
    try {
        g_codes = ReadAll(view);
    } catch (...) {
        g_codes.clear();
    }
    return static_cast<int>(std::min<size_t>(g_codes.size(), INT_MAX));
}

namespace {

// The codes of one picture for the reentrant calls: none for a picture they do not take
// or a read that failed.
std::vector<FoundCode> CodesOf(const uint8_t *pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return {};
    const GreyView view{pixels, width, height, (width + 3) & ~3};
    try {
        return ReadEach(view);
    } catch (...) {
        return {};
    }
}

} // namespace

XBARCODEKIT_EXPORT int LaLibBarcode_DecodeEach(const uint8_t *pixels, int width, int height, LaLibBarcodeFound found,
                                                void *context)
{
    if (!found)
        return 0;
    const std::vector<FoundCode> codes = CodesOf(pixels, width, height);
    for (const FoundCode &code : codes)
        found(context, code.text.c_str(), code.type.c_str(), code.x, code.y);
    return static_cast<int>(std::min<size_t>(codes.size(), INT_MAX));
}

XBARCODEKIT_EXPORT int LaLibBarcode_DecodeEachBytes(const uint8_t *pixels, int width, int height,
                                                     LaLibBarcodeFoundBytes found, void *context)
{
    if (!found)
        return 0;
    const std::vector<FoundCode> codes = CodesOf(pixels, width, height);
    for (const FoundCode &code : codes)
        found(context, code.bytes.data(), static_cast<int>(std::min<size_t>(code.bytes.size(), INT_MAX)),
              code.type.c_str(), code.x, code.y);
    return static_cast<int>(std::min<size_t>(codes.size(), INT_MAX));
}

XBARCODEKIT_EXPORT const char *LaLibGetBarCodeString(int index)
{
    std::lock_guard lock(g_mutex);
    const FoundCode *code = CodeAt(index);
    return code ? code->text.c_str() : nullptr;
}

XBARCODEKIT_EXPORT const char *LaLibGetBarCodeBytes(int index, int *length)
{
    std::lock_guard lock(g_mutex);
    const FoundCode *code = CodeAt(index);
    if (length)
        *length = code ? static_cast<int>(std::min<size_t>(code->bytes.size(), INT_MAX)) : 0;
    return code ? code->bytes.c_str() : nullptr;
}

XBARCODEKIT_EXPORT const char *LaLibGetBarCodeTypeString(int index)
{
    std::lock_guard lock(g_mutex);
    const FoundCode *code = CodeAt(index);
    return code ? code->type.c_str() : nullptr;
}

XBARCODEKIT_EXPORT int GetBarCodeTypeXpos(int index)
{
    std::lock_guard lock(g_mutex);
    const FoundCode *code = CodeAt(index);
    return code ? code->x : 0;
}

XBARCODEKIT_EXPORT int GetBarCodeTypeYpos(int index)
{
    std::lock_guard lock(g_mutex);
    const FoundCode *code = CodeAt(index);
    return code ? code->y : 0;
}
