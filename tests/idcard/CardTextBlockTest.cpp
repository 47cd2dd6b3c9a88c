/*
 * Checks the way from a card's raw text bytes to the texts of a record: the bytes are first cut
 * into fields by position, then the fields are trimmed, decoded and joined into the record. Most
 * tests change one field of a typical card and look at the result, so a wrong offset or width
 * shows up as text from a neighbour. Others feed short, overlong and random input, write fields
 * back into a block, and check the table of ethnic group names on its own.
 */
#include "IdCardTestSupport.h"
#include "idcard/CardTextBlock.h"
#include "idcard/EthnicGroupName.h"

#include <gtest/gtest.h>

using idcardtest::TextBlock;
using idcardtest::TypicalCard;

namespace {

// Runs both steps in their order, fields first and record texts second, so the tests see what a
// caller of the two sees. The record starts empty, so nothing can be left over from an earlier
// card.
IdCardRecord Parse(const QByteArray &bytes)
{
    IdCardRecord record;
    FillRecordTexts(ReadCardTextFields(bytes), record);
    return record;
}

} // namespace

// The codes come out as words, 1 as 男 and 01 as 汉, the birth date is split into three parts, and
// the two validity dates are joined by a hyphen.
TEST(CardTextBlock, TypicalCardFillsEveryField)
{
    const IdCardRecord r = Parse(TypicalCard().Bytes());
    EXPECT_EQ(r.name, QStringLiteral("张三"));
    EXPECT_EQ(r.sex, QStringLiteral("男"));
    EXPECT_EQ(r.nation, QStringLiteral("汉"));
    EXPECT_EQ(r.birthYear, QStringLiteral("1990"));
    EXPECT_EQ(r.birthMonth, QStringLiteral("07"));
    EXPECT_EQ(r.birthDay, QStringLiteral("05"));
    EXPECT_EQ(r.address, QStringLiteral("北京市东城区示例胡同1号"));
    EXPECT_EQ(r.idNumber, QStringLiteral("110101199007050011"));
    EXPECT_EQ(r.issuingAuthority, QStringLiteral("北京市公安局东城分局"));
    EXPECT_EQ(r.validity, QStringLiteral("20100101-20200101"));
}

TEST(CardTextBlock, FieldsEndAtTheirWidthOrFirstNul)
{
    // Each row fills one field and checks the neighbour fields are not pulled in.
    struct Row
    {
        const char *what;
        TextBlock block;
        // A pointer to member lets one table check different fields of the record.
        QString IdCardRecord::*member;
        QString expected;
    };
    // The name runs from byte 0 to the sex code at byte 30, which makes 15 UTF-16 characters. A
    // text of that length has no padding or NUL to end it, so only the width can.
    const QString fifteen = QStringLiteral("欧阳东方明月清风徐来水波不兴举");
    // The address runs from byte 52 to 122: 70 bytes, 35 characters.
    const QString address35 = QString(35, QChar(u'路'));
    // Trailing white space goes, inner spaces stay, and a NUL hides whatever follows it. The
    // hyphen of the validity is written even when both dates are blank, so an empty validity reads
    // "-" and not an empty text.
    const Row rows[] = {
        {"15-character name taken whole", TypicalCard().Name(fifteen), &IdCardRecord::name, fifteen},
        {"two characters and 13 spaces", TypicalCard().Name(QStringLiteral("李四") + QString(13, u' ')),
            &IdCardRecord::name, QStringLiteral("李四")},
        {"NUL ends the name early", TypicalCard().Name(QStringLiteral("王五") + QChar(u'\0') + QStringLiteral("垃圾")),
            &IdCardRecord::name, QStringLiteral("王五")},
        {"trailing tab and ideographic space removed", TypicalCard().Name(QStringLiteral("赵六\t\u3000")),
            &IdCardRecord::name, QStringLiteral("赵六")},
        {"inner spaces kept", TypicalCard().Name(QStringLiteral("A B  C")), &IdCardRecord::name,
            QStringLiteral("A B  C")},
        {"35-character address taken whole", TypicalCard().Address(address35), &IdCardRecord::address, address35},
        {"18-character ID number", TypicalCard().IdNumber(QStringLiteral("11010119900705002X")),
            &IdCardRecord::idNumber, QStringLiteral("11010119900705002X")},
        {"authority filling its width", TypicalCard().Authority(fifteen), &IdCardRecord::issuingAuthority, fifteen},
        {"validity end as text",
            TypicalCard().ValidFrom(QStringLiteral("20150101")).ValidTo(QStringLiteral("长期      ")),
            &IdCardRecord::validity, QStringLiteral("20150101-长期")},
        {"empty validity", TypicalCard().ValidFrom(QString(8, u' ')).ValidTo(QString(8, u' ')), &IdCardRecord::validity,
            QStringLiteral("-")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const IdCardRecord r = Parse(row.block.Bytes());
        EXPECT_EQ(r.*row.member, row.expected);
        EXPECT_EQ(r.sex, QStringLiteral("男")); // neighbours unchanged
        EXPECT_EQ(r.idNumber.isEmpty(), false);
    }
}

TEST(CardTextBlock, SexCodes)
{
    // Only the code 1 gives 男. Every other code here, a blank and a NUL among them, gives 女, so
    // the sex is never empty.
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("1"), QStringLiteral("男")},
        {QStringLiteral("2"), QStringLiteral("女")},
        {QStringLiteral("0"), QStringLiteral("女")},
        {QStringLiteral(" "), QStringLiteral("女")},
        {QString(QChar(u'\0')), QStringLiteral("女")},
        {QStringLiteral("9"), QStringLiteral("女")},
    };
    for (const auto &[code, sex] : rows) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(Parse(TypicalCard().Sex(code).Bytes()).sex, sex);
    }
}

TEST(CardTextBlock, NationCodes)
{
    // The code is read as a number from its leading ASCII digits: "1 " counts as 1 and "5x" as 5,
    // which is 维吾尔. Without such digits, or with a number outside the table, the nation stays
    // empty.
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("01"), QStringLiteral("汉")}, {QStringLiteral("56"), QStringLiteral("基诺")},
        {QStringLiteral("97"), QStringLiteral("其他")}, {QStringLiteral("98"), QStringLiteral("外国血统中国籍人士")},
        {QStringLiteral("57"), QString()}, {QStringLiteral("00"), QString()}, {QStringLiteral("99"), QString()},
        {QStringLiteral("xx"), QString()}, // not a number: 0
        {QStringLiteral("  "), QString()}, {QStringLiteral("1 "), QStringLiteral("汉")}, // one digit, then padding
        {QStringLiteral("5x"), QStringLiteral("维吾尔")}, // the leading digits count
        {QStringLiteral("-1"), QString()},
        {QStringLiteral("０１"), QString()}, // full-width digits are not decimal digits here
    };
    for (const auto &[code, nation] : rows) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(Parse(TypicalCard().Nation(code).Bytes()).nation, nation);
    }
}

TEST(CardTextBlock, BirthDateParts)
{
    struct Row
    {
        QString date, year, month, day;
    };
    const Row rows[] = {
        {QStringLiteral("19900705"), QStringLiteral("1990"), QStringLiteral("07"), QStringLiteral("05")},
        {QStringLiteral("20001231"), QStringLiteral("2000"), QStringLiteral("12"), QStringLiteral("31")},
        // A short date still gives the first four, two from index 4, and the last two.
        {QStringLiteral("1990"), QStringLiteral("1990"), QString(), QStringLiteral("90")},
        {QString(), QString(), QString(), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.date.toStdString());
        // Padded to the full eight characters because the typical card already holds 19900705; a
        // shorter text would leave the old digits behind it.
        const IdCardRecord r = Parse(TypicalCard().Birth(row.date + QString(8 - row.date.size(), u' ')).Bytes());
        EXPECT_EQ(r.birthYear, row.year);
        EXPECT_EQ(r.birthMonth, row.month);
        EXPECT_EQ(r.birthDay, row.day);
    }
}

TEST(CardTextBlock, ShortFilesGivePredictableFields)
{
    // The rows cut this block at a byte count. A character needs both its bytes: 3 bytes give one
    // character of the name, and 31 bytes lose the sex code, which takes bytes 30 and 31.
    const QByteArray full = TypicalCard().Bytes();
    struct Row
    {
        int size;
        QString name, sex, birthYear, birthDay, validity;
    };
    // At 40 bytes the birth date, which starts at 36, has two characters, so "19" is both its
    // first four and its last two. At 196 the validity's beginning, from 188, has four characters.
    // At 219 its end, from 204, has 15 bytes, which make seven characters.
    const Row rows[] = {
        {0, QString(), QStringLiteral("女"), QString(), QString(), QStringLiteral("-")},
        {3, QStringLiteral("张"), QStringLiteral("女"), QString(), QString(),
            QStringLiteral("-")}, // half a character dropped
        {31, QStringLiteral("张三"), QStringLiteral("女"), QString(), QString(),
            QStringLiteral("-")}, // sex code cut in half
        {32, QStringLiteral("张三"), QStringLiteral("男"), QString(), QString(), QStringLiteral("-")},
        {40, QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("19"), QStringLiteral("19"),
            QStringLiteral("-")},
        {196, QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("1990"), QStringLiteral("05"),
            QStringLiteral("2010-")},
        {219, QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("1990"), QStringLiteral("05"),
            QStringLiteral("20100101-2020010")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.size);
        const IdCardRecord r = Parse(full.left(row.size));
        EXPECT_EQ(r.name, row.name);
        EXPECT_EQ(r.sex, row.sex);
        EXPECT_EQ(r.birthYear, row.birthYear);
        EXPECT_EQ(r.birthDay, row.birthDay);
        EXPECT_EQ(r.validity, row.validity);
    }
}

TEST(CardTextBlock, OnlyTheFirst220BytesCount)
{
    QByteArray bytes = TypicalCard().Bytes();
    // The last field ends at 204 + 16 = 220. Letters directly behind it would show in the validity
    // if the reading went past that byte.
    bytes.replace(220, 36, QByteArray(36, 'Z'));
    bytes.append(QByteArray(4096, '\x41'));
    const IdCardRecord r = Parse(bytes);
    EXPECT_EQ(r.validity, QStringLiteral("20100101-20200101"));
}

TEST(CardTextBlock, GarbageNeverOverrunsAField)
{
    // Bytes from a fixed pseudo-random sequence, including lone surrogates and NULs.
    uint32_t seed = 12345;
    // The sizes run from 0 to 343 bytes in steps of 7, so they are odd and even, shorter and
    // longer than the 220 bytes that count.
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        QByteArray bytes(round * 7, '\0');
        for (char &c : bytes) {
            // The unsigned arithmetic wraps by definition, so each run gives the same bytes on
            // every machine.
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<char>(seed >> 24);
        }
        const CardTextFields f = ReadCardTextFields(bytes);
        // The layout's lengths are in bytes, two for each character.
        for (const CardTextFieldLayout &layout : kCardTextLayout)
            EXPECT_LE(f[layout.field].size(), layout.length / 2);
        IdCardRecord r;
        FillRecordTexts(f, r);
        // Even garbage must end in one of the two words.
        EXPECT_TRUE(r.sex == QStringLiteral("男") || r.sex == QStringLiteral("女"));
    }
}

TEST(CardTextBlock, MakeCardTextBlockRoundTripsAndRefusesOverlongFields)
{
    CardTextFields fields = ReadCardTextFields(TypicalCard().Bytes());
    QByteArray block;
    QString error;
    // The comparison is byte for byte, so the padding with spaces and the bytes behind the last
    // field must match too.
    ASSERT_TRUE(MakeCardTextBlock(fields, &block, &error));
    EXPECT_EQ(block, TypicalCard().Bytes());

    // One character more than the name's 15.
    fields[CardTextField::Name] = QString(16, u'名');
    // A marker that shows a refused call leaves the output as it was.
    block = "untouched";
    EXPECT_FALSE(MakeCardTextBlock(fields, &block, &error));
    EXPECT_EQ(block, QByteArray("untouched"));
    EXPECT_TRUE(error.contains(QStringLiteral("name")));
}

TEST(EthnicGroupName, TableAndCodesOutsideIt)
{
    // The table has a gap from 57 to 96, checked at both ends. The row with -97 makes sure the
    // sign is not dropped on the way to 97.
    const std::pair<int, QString> rows[] = {
        {1, QStringLiteral("汉")},
        {2, QStringLiteral("蒙古")},
        {10, QStringLiteral("朝鲜")},
        {29, QStringLiteral("柯尔克孜")},
        {43, QStringLiteral("乌孜别克")},
        {55, QStringLiteral("珞巴")},
        {56, QStringLiteral("基诺")},
        {97, QStringLiteral("其他")},
        {98, QStringLiteral("外国血统中国籍人士")},
        {0, QString()},
        {57, QString()},
        {96, QString()},
        {99, QString()},
        {100, QString()},
        {-1, QString()},
        {-97, QString()},
    };
    for (const auto &[code, name] : rows) {
        SCOPED_TRACE(code);
        EXPECT_EQ(EthnicGroupName(code), name);
    }
    // Every code from 1 to 56 has a name, and no name occurs twice.
    QStringList names;
    for (int code = 1; code <= 56; ++code) {
        SCOPED_TRACE(code);
        const QString name = EthnicGroupName(code);
        EXPECT_FALSE(name.isEmpty());
        // The names are stored without the closing 族, so whoever shows them must add it if it is
        // wanted.
        EXPECT_FALSE(name.endsWith(QStringLiteral("族")));
        EXPECT_FALSE(names.contains(name));
        names << name;
    }
}
