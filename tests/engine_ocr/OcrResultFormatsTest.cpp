// The result documents, read back by independent readers: Qt's HTML reader (the
// program shows the page in a QTextBrowser), and small readers of the Compound File
// and BIFF8 record structure written here from the formats' published layout.
#include "CompoundFile.h"
#include "OcrResultFormats.h"
#include "XlsWorkbook.h"

#include <QString>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>

namespace {

uint16_t Get16(const std::string &b, size_t at)
{
    return uint16_t(uint8_t(b.at(at)) | uint8_t(b.at(at + 1)) << 8);
}

uint32_t Get32(const std::string &b, size_t at)
{
    return uint32_t(Get16(b, at)) | uint32_t(Get16(b, at + 2)) << 16;
}

// Reads the named stream out of a version 3 Compound File, following the DIFAT, the
// FAT and the directory as a reader must. Fails the test on any inconsistency.
std::string ReadCompoundStream(const std::string &file, const std::u16string &name)
{
    constexpr uint32_t kEnd = 0xFFFFFFFE;
    EXPECT_EQ(file.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    EXPECT_EQ(file.size() % 512, 0u);
    const auto sector = [&](uint32_t s) { return size_t(s + 1) * 512; };
    std::vector<uint32_t> fatSectors;
    const uint32_t fatCount = Get32(file, 0x2C);
    for (uint32_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(Get32(file, 0x4C + 4 * i));
    for (uint32_t d = Get32(file, 0x44), n = 0; d != kEnd && n < Get32(file, 0x48); ++n) {
        for (uint32_t i = 0; i < 127 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(Get32(file, sector(d) + 4 * i));
        d = Get32(file, sector(d) + 508);
    }
    EXPECT_EQ(fatSectors.size(), fatCount);
    std::vector<uint32_t> fat;
    for (uint32_t s : fatSectors) {
        for (uint32_t i = 0; i < 128; ++i)
            fat.push_back(Get32(file, sector(s) + 4 * i));
    }
    for (uint32_t s : fatSectors)
        EXPECT_EQ(fat.at(s), 0xFFFFFFFDu) << "a FAT sector is marked as one";
    const auto chain = [&](uint32_t start) {
        std::string bytes;
        for (uint32_t s = start, guard = 0; s != kEnd; s = fat.at(s)) {
            if (++guard > fat.size()) {
                ADD_FAILURE() << "chain loops";
                break;
            }
            bytes += file.substr(sector(s), 512);
        }
        return bytes;
    };
    const std::string directory = chain(Get32(file, 0x30));
    for (size_t at = 0; at + 128 <= directory.size(); at += 128) {
        if (directory[at + 0x42] != 2)
            continue;
        std::u16string entryName;
        for (size_t i = 0; i + 2 < Get16(directory, at + 0x40); i += 2)
            entryName += char16_t(Get16(directory, at + i));
        if (entryName != name)
            continue;
        const uint32_t size = Get32(directory, at + 0x78);
        EXPECT_GE(size, 4096u) << "smaller streams would belong in the mini stream";
        std::string stream = chain(Get32(directory, at + 0x74));
        EXPECT_GE(stream.size(), size);
        stream.resize(size);
        return stream;
    }
    ADD_FAILURE() << "stream not found";
    return {};
}

} // namespace

// Recognised text stays text in the page, whatever it contains, with its lines.
TEST(OcrResultFormats, HtmlPageShowsTheTextAsText)
{
    struct Row
    {
        const char *text;
        const char *shown; // the page's plain text, line breaks as '\n'
    };
    const Row rows[] = {
        {"<script>alert(1)</script>\n", "<script>alert(1)</script>"},
        {"a & b &amp; <b>c</b>\n", "a & b &amp; <b>c</b>"},
        {"\"double\" 'single' </p></body>\n", "\"double\" 'single' </p></body>"},
        {"第一行\n第二行\n\n新段落 <i>\n", "第一行\n第二行\n新段落 <i>"},
        {"bad \xFF byte and \x01 control\n", "bad \xEF\xBF\xBD byte and control"},
        {"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const std::string html = OcrResultHtml(row.text, "<title>");
        QTextDocument document;
        document.setHtml(QString::fromUtf8(html.c_str()));
        QString shown = document.toPlainText();
        shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
        EXPECT_EQ(shown.toStdString(), row.shown);
        EXPECT_EQ(html.find("<title>&lt;title&gt;</title>") != std::string::npos, true);
    }
}

TEST(OcrResultFormats, CleanTextReplacesEachBadByteAndDropsALeadingByteOrderMark)
{
    struct Row
    {
        const char *text;
        const char *clean;
    };
    const Row rows[] = {
        {"a\xC3(b", "a\xEF\xBF\xBD(b"},                                       // a lead byte without its follower
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},                     // cut off at the end
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},          // an encoded surrogate
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                            // an overlong form
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // past U+10FFFF
        {"\xEF\xBB\xBFtext", "text"},                                          // a leading byte order mark
        {"a\xEF\xBB\xBF" "b", "a\xEF\xBB\xBF" "b"},                                 // one inside stays
        {"\xF0\x9F\x98\x80 \xE2\x82\xAC\r\n", "\xF0\x9F\x98\x80 \xE2\x82\xAC\n"}, // valid text kept
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CleanOcrText(row.text), row.clean);
    }
}

TEST(OcrResultFormats, RichTextIsPlainAsciiWithBalancedGroups)
{
    const std::string rtf = OcrResultRtf("{\\par} 中文 Ελληνικά 😀 𠀀\n\\u1234? }{\n");
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        ASSERT_LT(uint8_t(rtf[i]), 0x80) << "at " << i;
        if (depth == 0 && i > 0) {
            ASSERT_TRUE(rtf[i] == '\n') << "text after the document's group at " << i;
            continue;
        }
        if (rtf[i] == '\\') {
            ++i; // an escaped character or a control word's first letter
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        ASSERT_GE(depth, 0) << "at " << i;
    }
    EXPECT_EQ(depth, 0);
    EXPECT_NE(rtf.find("\\u20013?\\u25991?"), std::string::npos) << "中文 as Unicode escapes";
    EXPECT_NE(rtf.find("\\u-10179?\\u-8704?"), std::string::npos) << "😀 as a surrogate pair";
}

TEST(OcrResultFormats, CompoundFileHoldsTheStreamAtEverySize)
{
    // 8 MB needs more allocation-table sectors than the header can list.
    for (size_t size : {size_t(10), size_t(4096), size_t(4097), size_t(1) << 20, size_t(8) << 20}) {
        SCOPED_TRACE(size);
        std::string stream(size, '\0');
        for (size_t i = 0; i < size; ++i)
            stream[i] = char((i * 7919) >> 3);
        const std::string file = MakeCompoundFile(u"Workbook", stream);
        const std::string read = ReadCompoundStream(file, u"Workbook");
        ASSERT_GE(read.size(), size);
        EXPECT_TRUE(read.compare(0, size, stream) == 0);
        EXPECT_EQ(read.find_first_not_of('\0', size), std::string::npos) << "padding is zero";
    }
}

// The record structure a reader relies on: record sizes within the limit, the sheet
// where the workbook says it is, and the shared-string index pointing at strings.
TEST(OcrResultFormats, WorkbookRecordsAreConsistent)
{
    std::vector<std::u16string> rows;
    for (int i = 0; i < 400; ++i) {
        const QString number = QString::number(i);
        rows.push_back(u"第" + std::u16string(20, u'行') + std::u16string(number.toStdU16String()));
    }
    rows.push_back(std::u16string(5000, u'长')); // split across records
    rows.push_back(u"");
    rows.push_back(u"last");
    std::vector<std::u16string> strings; // in the order the table holds them
    for (const std::u16string &row : rows) {
        if (!row.empty())
            strings.push_back(row);
    }
    const std::string stream = ReadCompoundStream(MakeXlsWorkbook(rows), u"Workbook");

    std::map<uint32_t, uint32_t> recordAt; // record start -> type
    std::vector<std::pair<uint32_t, uint16_t>> index;
    uint32_t sheetAt = 0;
    int eofs = 0;
    size_t at = 0;
    while (at + 4 <= stream.size() && eofs < 2) {
        const uint16_t type = Get16(stream, at);
        const uint16_t length = Get16(stream, at + 2);
        ASSERT_LE(length, 8224u) << "record " << std::hex << type;
        recordAt[uint32_t(at)] = type;
        if (type == 0x0085)
            sheetAt = Get32(stream, at + 4);
        if (type == 0x00FF) {
            for (size_t b = at + 6; b + 8 <= at + 4 + length; b += 8)
                index.emplace_back(Get32(stream, b), Get16(stream, b + 4));
        }
        eofs += type == 0x000A;
        at += 4 + length;
    }
    EXPECT_EQ(eofs, 2);
    EXPECT_EQ(stream.find_first_not_of('\0', at), std::string::npos);
    ASSERT_TRUE(recordAt.count(sheetAt));
    EXPECT_EQ(recordAt[sheetAt], 0x0809u);
    EXPECT_EQ(Get16(stream, sheetAt + 6), 0x0010u) << "a worksheet";
    ASSERT_FALSE(index.empty());
    constexpr size_t kPerBucket = 8; // up to 1024 strings
    ASSERT_EQ(index.size(), (strings.size() + kPerBucket - 1) / kPerBucket);
    for (size_t k = 0; k < index.size(); ++k) {
        SCOPED_TRACE(k);
        const auto [position, offset] = index[k];
        const uint32_t record = position - offset;
        ASSERT_TRUE(recordAt.count(record));
        EXPECT_TRUE(recordAt[record] == 0x00FC || recordAt[record] == 0x003C);
        EXPECT_EQ(Get16(stream, position), strings[k * kPerBucket].size()) << "points at the string's length";
    }
}
