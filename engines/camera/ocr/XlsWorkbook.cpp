#include "XlsWorkbook.h"

#include "CompoundFile.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace {

constexpr size_t kMaxRows = 65536;
constexpr size_t kMaxCellChars = 32767;
constexpr size_t kMaxRecordData = 8224;
constexpr uint16_t kCellXf = 15; // the first cell format after the 15 style formats
constexpr size_t kRowBlock = 32;

// Record types.
constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kInterfaceHdr = 0x00E1, kMms = 0x00C1, kInterfaceEnd = 0x00E2,
                   kCodepage = 0x0042, kDsf = 0x0161, kTabId = 0x013D, kBackup = 0x0040, kHideObj = 0x008D,
                   kWindow1 = 0x003D, kDateMode = 0x0022, kPrecision = 0x000E, kBookBool = 0x00DA, kFont = 0x0031,
                   kXf = 0x00E0, kStyle = 0x0293, kBoundSheet = 0x0085, kSst = 0x00FC, kContinue = 0x003C,
                   kExtSst = 0x00FF, kColInfo = 0x007D, kDimensions = 0x0200, kRow = 0x0208, kLabelSst = 0x00FD,
                   kWindow2 = 0x023E;

class Stream
{
public:
    void U8(uint8_t v) { m_bytes += char(v); }
    void U16(uint16_t v)
    {
        U8(uint8_t(v & 0xFF));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(uint16_t(v & 0xFFFF));
        U16(uint16_t(v >> 16));
    }
    void Begin(uint16_t type)
    {
        m_recordStart = m_bytes.size();
        U16(type);
        U16(0);
    }
    void End()
    {
        const size_t length = m_bytes.size() - m_recordStart - 4;
        m_bytes[m_recordStart + 2] = char(length & 0xFF);
        m_bytes[m_recordStart + 3] = char(length >> 8);
    }
    // Bytes written into the open record so far.
    size_t RecordData() const { return m_bytes.size() - m_recordStart - 4; }
    size_t RecordStart() const { return m_recordStart; }
    size_t Size() const { return m_bytes.size(); }
    void Patch32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = char((v >> (8 * i)) & 0xFF);
    }
    void Record(uint16_t type, std::initializer_list<uint16_t> words)
    {
        Begin(type);
        for (uint16_t w : words)
            U16(w);
        End();
    }
    std::string &Bytes() { return m_bytes; }

private:
    std::string m_bytes;
    size_t m_recordStart = 0;
};

void WriteBof(Stream &s, uint16_t kind)
{
    s.Begin(kBof);
    s.U16(0x0600); // BIFF8
    s.U16(kind);
    s.U16(0x0DBB); // build
    s.U16(0x07CC); // year
    s.U32(0); // file history
    s.U32(6); // lowest BIFF version that can read it
    s.End();
}

void WriteFont(Stream &s)
{
    static constexpr char16_t kName[] = u"Arial";
    s.Begin(kFont);
    s.U16(200); // 10 pt in twips
    s.U16(0); // no attributes
    s.U16(0x7FFF); // automatic colour
    s.U16(400); // normal weight
    s.U16(0); // no escapement
    s.U8(0); // no underline
    s.U8(0); // family
    s.U8(0); // character set
    s.U8(0);
    s.U8(uint8_t(std::size(kName) - 1));
    s.U8(0); // 8-bit characters
    for (size_t i = 0; i + 1 < std::size(kName); ++i)
        s.U8(uint8_t(kName[i]));
    s.End();
}

void WriteXf(Stream &s, bool style)
{
    s.Begin(kXf);
    s.U16(0); // font 0
    s.U16(0); // number format "General"
    s.U16(style ? 0xFFF5 : 0x0001); // style: locked, no parent; cell: locked, parent style 0
    s.U8(0x20); // general alignment, bottom
    s.U8(0); // no rotation
    s.U8(0); // no indent
    s.U8(style ? 0x00 : 0x00); // attribute groups taken from the style
    s.U32(0); // no borders
    s.U32(0);
    s.U16(0x20C0); // pattern colours: automatic
    s.End();
}

// The shared string table, continued into CONTINUE records as the format requires,
// and its index (EXTSST). Strings are written as UTF-16.
void WriteSharedStrings(Stream &s, const std::vector<std::u16string> &strings, uint32_t references)
{
    const size_t perBucket = std::max<size_t>(8, (strings.size() + 127) / 128);
    struct Bucket
    {
        uint32_t streamPos;
        uint16_t recordOffset;
    };
    std::vector<Bucket> buckets;

    s.Begin(kSst);
    s.U32(references);
    s.U32(uint32_t(strings.size()));
    for (size_t n = 0; n < strings.size(); ++n) {
        const std::u16string &text = strings[n];
        // The string's header and its first character stay together.
        if (s.RecordData() + 3 + (text.empty() ? 0 : 2) > kMaxRecordData) {
            s.End();
            s.Begin(kContinue);
        }
        if (n % perBucket == 0)
            buckets.push_back({uint32_t(s.Size()), uint16_t(s.Size() - s.RecordStart())});
        s.U16(uint16_t(text.size()));
        s.U8(0x01); // 16-bit characters
        size_t done = 0;
        while (done < text.size()) {
            size_t room = (kMaxRecordData - s.RecordData()) / 2;
            if (room == 0) {
                s.End();
                s.Begin(kContinue);
                s.U8(0x01); // the continued characters are 16-bit too
                room = (kMaxRecordData - s.RecordData()) / 2;
            }
            const size_t count = std::min(room, text.size() - done);
            for (size_t i = 0; i < count; ++i)
                s.U16(uint16_t(text[done + i]));
            done += count;
        }
    }
    s.End();

    s.Begin(kExtSst);
    s.U16(uint16_t(perBucket));
    for (const Bucket &b : buckets) {
        s.U32(b.streamPos);
        s.U16(b.recordOffset);
        s.U16(0);
    }
    s.End();
}

std::u16string CutCell(const std::u16string &text)
{
    if (text.size() <= kMaxCellChars)
        return text;
    size_t length = kMaxCellChars;
    if (text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
        --length; // keep a surrogate pair whole
    return text.substr(0, length);
}

} // namespace

std::string MakeXlsWorkbook(const std::vector<std::u16string> &columnA)
{
    // Cells: row number and string index, only for non-empty rows.
    std::vector<std::u16string> strings;
    std::unordered_map<std::u16string, uint32_t> indexOf;
    std::vector<std::pair<uint16_t, uint32_t>> cells;
    const size_t rows = std::min(columnA.size(), kMaxRows);
    for (size_t r = 0; r < rows; ++r) {
        if (columnA[r].empty())
            continue;
        std::u16string text = CutCell(columnA[r]);
        auto [it, added] = indexOf.try_emplace(text, uint32_t(strings.size()));
        if (added)
            strings.push_back(std::move(text));
        cells.emplace_back(uint16_t(r), it->second);
    }
    const uint32_t usedRows = cells.empty() ? 0 : uint32_t(cells.back().first) + 1;

    Stream s;
    // Workbook globals.
    WriteBof(s, 0x0005);
    s.Record(kInterfaceHdr, {1200});
    s.Record(kMms, {0});
    s.Record(kInterfaceEnd, {});
    s.Record(kCodepage, {1200}); // UTF-16
    s.Record(kDsf, {0});
    s.Record(kTabId, {1});
    s.Record(kBackup, {0});
    s.Record(kHideObj, {0});
    s.Record(kWindow1, {0x01E0, 0x005A, 0x3FCF, 0x2A4E, 0x0038, 0, 0, 1, 0x0258});
    s.Record(kDateMode, {0});
    s.Record(kPrecision, {1});
    s.Record(kBookBool, {0});
    for (int i = 0; i < 5; ++i) // font index 4 does not exist in the format: 0-3 and 5
        WriteFont(s);
    for (int i = 0; i < 15; ++i)
        WriteXf(s, true);
    WriteXf(s, false);
    s.Record(kStyle, {0x8000, 0xFF00}); // built-in "Normal" on format 0
    s.Begin(kBoundSheet);
    const size_t sheetOffsetAt = s.Size();
    s.U32(0); // the sheet's position, set below
    s.U16(0); // visible worksheet
    static constexpr char kSheetName[] = "Sheet1";
    s.U8(uint8_t(sizeof kSheetName - 1));
    s.U8(0);
    for (size_t i = 0; i + 1 < sizeof kSheetName; ++i)
        s.U8(uint8_t(kSheetName[i]));
    s.End();
    WriteSharedStrings(s, strings, uint32_t(cells.size()));
    s.Record(kEof, {});

    // The worksheet.
    s.Patch32(sheetOffsetAt, uint32_t(s.Size()));
    WriteBof(s, 0x0010);
    s.Record(kColInfo, {0, 0, 80 * 256, kCellXf, 0, 0}); // column A 80 characters wide
    s.Begin(kDimensions);
    s.U32(0);
    s.U32(usedRows);
    s.U16(0);
    s.U16(cells.empty() ? 0 : 1);
    s.U16(0);
    s.End();
    // Rows in blocks of 32, each block's ROW records followed by its cells.
    for (size_t first = 0; first < cells.size();) {
        const uint16_t blockEnd
            = uint16_t(std::min<size_t>(kMaxRows - 1, (cells[first].first / kRowBlock + 1) * kRowBlock - 1));
        size_t last = first;
        while (last < cells.size() && cells[last].first <= blockEnd)
            ++last;
        for (size_t c = first; c < last; ++c) {
            s.Begin(kRow);
            s.U16(cells[c].first);
            s.U16(0); // first column
            s.U16(1); // last column + 1
            s.U16(0x00FF); // default height
            s.U16(0);
            s.U16(0);
            s.U32(0x00000100); // default flags
            s.End();
        }
        for (size_t c = first; c < last; ++c) {
            s.Begin(kLabelSst);
            s.U16(cells[c].first);
            s.U16(0);
            s.U16(kCellXf);
            s.U32(cells[c].second);
            s.End();
        }
        first = last;
    }
    s.Record(kWindow2, {0x06B6, 0, 0, 0x0040, 0, 0, 0, 0, 0});
    s.Record(kEof, {});

    return MakeCompoundFile(u"Workbook", s.Bytes());
}
