#pragma once

#include "IdCardRecord.h"

#include <QByteArray>
#include <QString>

#include <array>

// The card's text block as the reader library writes it ("wz.txt"): UTF-16
// little-endian text in fixed-width fields padded with spaces, no header. Only the
// first kCardTextBlockSize bytes carry fields.

enum class CardTextField { Name, Sex, Nation, BirthDate, Address, IdNumber, Authority, ValidFrom, ValidTo };

struct CardTextFieldLayout
{
    CardTextField field;
    int offset; // bytes
    int length; // bytes; two per character
};

inline constexpr int kCardTextFieldCount = 9;
inline constexpr std::array<CardTextFieldLayout, kCardTextFieldCount> kCardTextLayout {{
    {CardTextField::Name, 0, 30},
    {CardTextField::Sex, 30, 2},
    {CardTextField::Nation, 32, 4},
    {CardTextField::BirthDate, 36, 16},
    {CardTextField::Address, 52, 70},
    {CardTextField::IdNumber, 122, 36},
    {CardTextField::Authority, 158, 30},
    {CardTextField::ValidFrom, 188, 16},
    {CardTextField::ValidTo, 204, 16},
}};
inline constexpr int kCardTextBlockSize = 220;
// What the library writes: the fields and a reserved tail of spaces.
inline constexpr int kCardTextFileSize = 256;

// The nine raw fields, indexed by CardTextField, each trimmed of trailing white space.
struct CardTextFields
{
    std::array<QString, kCardTextFieldCount> values;
    QString &operator[](CardTextField f) { return values[static_cast<size_t>(f)]; }
    const QString &operator[](CardTextField f) const { return values[static_cast<size_t>(f)]; }
};

// Reads the fields from the start of a text block. Each field ends at its width or at
// its first NUL character, whichever comes first, and loses its trailing white space;
// bytes missing at the end of a short block count as the end of the field.
CardTextFields ReadCardTextFields(const QByteArray &block);

// The record's ten texts from the raw fields (the photo is left alone):
// sex "男" when the code starts with "1", otherwise "女"; nation from the leading digits
// of the first two characters of the code (none: 0); birth year, month and day are the
// first four, the two from index 4 and the last two characters of the birth date;
// validity is start + "-" + end.
void FillRecordTexts(const CardTextFields &fields, IdCardRecord &record);

// A text block of kCardTextFileSize bytes holding the fields, each padded with spaces.
// Fails with a message naming the field when a field is longer than its width.
bool MakeCardTextBlock(const CardTextFields &fields, QByteArray *block, QString *error);

// The field's width in characters.
int CardTextFieldWidth(CardTextField field);
