/*
 * Converts between the fixed-width text block of a card and the texts of a record. Reading takes
 * two steps: ReadCardTextFields cuts the block into raw fields, and FillRecordTexts turns the
 * coded ones into what a record holds. MakeCardTextBlock goes the other way, from raw fields to
 * bytes. Both directions follow kCardTextLayout.
 */
#include "CardTextBlock.h"

#include "EthnicGroupName.h"

#include <algorithm>

namespace {

QString TrimTrailingSpace(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

const char *FieldLabel(CardTextField field)
{
    switch (field) {
    case CardTextField::Name:
        return "name";
    case CardTextField::Sex:
        return "sex code";
    case CardTextField::Nation:
        return "nation code";
    case CardTextField::BirthDate:
        return "birth date";
    case CardTextField::Address:
        return "address";
    case CardTextField::IdNumber:
        return "ID number";
    case CardTextField::Authority:
        return "issuing authority";
    case CardTextField::ValidFrom:
        return "validity start";
    case CardTextField::ValidTo:
        return "validity end";
    }
    return "field";
}

// The decimal value of the leading ASCII digits; 0 when there are none.
int LeadingNumber(const QString &text)
{
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

int CardTextFieldWidth(CardTextField field)
{
    // Indexed by the enum value, so the rows of kCardTextLayout must stay in enum order.
    return kCardTextLayout[static_cast<size_t>(field)].length / 2;
}

CardTextFields ReadCardTextFields(const QByteArray &block)
{
    const qsizetype available = std::min<qsizetype>(block.size(), kCardTextBlockSize);
    CardTextFields fields;
    for (const CardTextFieldLayout &layout : kCardTextLayout) {
        QString text;
        // Both bytes of a character must be present: an odd last byte is dropped, and a field that
        // starts past the end stays empty.
        for (int at = layout.offset; at < layout.offset + layout.length && at + 1 < available; at += 2) {
            // The casts to unsigned stop a byte of 0x80 or more from spreading its sign into the
            // upper bits. Bytes 49 6C give 0x6C49, "汉".
            const char16_t c
                = static_cast<char16_t>(static_cast<uint8_t>(block[at]) | (static_cast<uint8_t>(block[at + 1]) << 8));
            if (c == 0)
                break;
            text.append(QChar(c));
        }
        fields[layout.field] = TrimTrailingSpace(text);
    }
    return fields;
}

void FillRecordTexts(const CardTextFields &fields, IdCardRecord &record)
{
    record.name = fields[CardTextField::Name];
    record.sex = fields[CardTextField::Sex].startsWith(QLatin1Char('1')) ? QStringLiteral("男") : QStringLiteral("女");
    record.nation = EthnicGroupName(LeadingNumber(fields[CardTextField::Nation].left(2)));
    const QString &birth = fields[CardTextField::BirthDate];
    // "19900307" gives 1990, 03 and 07. The day is counted from the end, so a text cut to "199003"
    // gives 03 for both month and day.
    record.birthYear = birth.left(4);
    record.birthMonth = birth.mid(4, 2);
    record.birthDay = birth.right(2);
    record.address = fields[CardTextField::Address];
    record.idNumber = fields[CardTextField::IdNumber];
    record.issuingAuthority = fields[CardTextField::Authority];
    record.validity = fields[CardTextField::ValidFrom] + QLatin1Char('-') + fields[CardTextField::ValidTo];
}

bool MakeCardTextBlock(const CardTextFields &fields, QByteArray *block, QString *error)
{
    QByteArray out(kCardTextFileSize, '\0');
    // With the zeros already there, a space in each even byte makes every pair 20 00, a
    // little-endian space, so short fields need no padding later.
    for (int i = 0; i < kCardTextFileSize; i += 2)
        out[i] = ' ';
    for (const CardTextFieldLayout &layout : kCardTextLayout) {
        const QString &text = fields[layout.field];
        // Counted in UTF-16 units: a name may have 15, and a character outside the basic plane
        // uses two. On failure the caller's block is unchanged.
        if (text.size() > layout.length / 2) {
            if (error)
                *error = QStringLiteral("%1 is longer than %2 characters")
                             .arg(QLatin1String(FieldLabel(layout.field)))
                             .arg(layout.length / 2);
            return false;
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            out[layout.offset + 2 * i] = static_cast<char>(c & 0xff);
            out[layout.offset + 2 * i + 1] = static_cast<char>(c >> 8);
        }
    }
    *block = out;
    return true;
}
