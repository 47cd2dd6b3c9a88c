// The library's decoding of Aztec data, on symbols made with ZXing-cpp's writer: the
// content of every table and of binary shifts, compact and full symbols, upright and
// photographed, and symbols whose padding reads as a binary shift, on which ZXing-cpp
// 1.4.0's own decoder reads past its buffer.

#include "AztecReader.h"
#include "BarcodePage.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

namespace {

std::vector<AztecReader::Symbol> ReadPicture(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    return AztecReader::ReadSymbols({grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine())});
}

TEST(AztecReader, ReadsTheContentOfEveryTable)
{
    struct Row
    {
        const char *name;
        std::string content;
    };
    // ZXing-cpp 1.4.0's writer turns a '}' after a character of the mixed table into
    // '~' (its own reader reads that '~' too), so '}' is left out here.
    std::string everyByte;
    for (int i = 1; i < 128; ++i)
        if (i != '}')
            everyByte += char(i);
    const std::vector<Row> rows = {
        {"upper case", "TERVIO AZTEC"},
        {"lower case and digits", "tervio aztec 2024, 12.5"},
        {"punctuation", "a.b, c: d! \"e\" #$%&'()*+-/;<=>?[]{}"},
        {"mixed controls", "line\r\nnext\tTAB @\\^_`|~"},
        {"every ASCII character", everyByte},
        {"NUL bytes", std::string("A\0B\0\0C", 6)},
        {"UTF-8 text", "条码识别 Tervio"},
        {"a long text in a full symbol", std::string(600, 'x') + "END 1234567890"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QImage code = barcodepage::RenderCode("Aztec", row.content, 3);
        ASSERT_FALSE(code.isNull());
        const std::vector<AztecReader::Symbol> symbols = ReadPicture(code);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].code.type, "Aztec");
        EXPECT_EQ(symbols[0].code.bytes, row.content);
    }
}

TEST(AztecReader, ReadsAPhotographedSymbolAtItsPlace)
{
    const std::string content = "Tervio photographed Aztec 42";
    const QImage code = barcodepage::RenderCode("Aztec", content, 5);
    QImage page = barcodepage::WhitePage(900, 700);
    page.fill(QColor(205, 200, 190));
    barcodepage::Place(page, code, 450, 350, 8);
    const std::vector<AztecReader::Symbol> symbols = ReadPicture(page);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].code.bytes, content);
    EXPECT_NEAR(symbols[0].code.x, 450 - code.width() / 2, code.width() / 4);
    EXPECT_NEAR(symbols[0].code.y, 350 - code.height() / 2, code.height() / 4);
    EXPECT_TRUE(ReadPicture(barcodepage::WhitePage(300, 300)).empty());
}

// Large symbols of binary data (full symbols of 12-bit codewords): where the ones that
// pad the last codeword read as a binary shift with a length, the content still ends
// where the data ends.
TEST(AztecReader, PaddingThatReadsAsABinaryShiftEndsTheContent)
{
    int paddedLikeAShift = 0;
    for (size_t length = 980; length <= 1012; ++length) {
        SCOPED_TRACE(length);
        const std::string content(length, '\0');
        const QImage code = barcodepage::RenderCode("Aztec", content, 2);
        ASSERT_FALSE(code.isNull());
        const std::vector<AztecReader::Symbol> symbols = ReadPicture(code);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].code.bytes, content);
        paddedLikeAShift += symbols[0].paddingReadsAsBinaryShift;
    }
    EXPECT_GT(paddedLikeAShift, 0) << "no symbol of these lengths has the padding of the fault";
}

} // namespace
