#pragma once

#include "IdCardRecord.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTextOption>

class QPainter;

#include <array>

// The rules of the card picture the identity card dialog shows and exports, without a
// window: where each field sits on the card, how a record's texts are put there, and
// how the picture is written. Any thread; the font and drawing need a QGuiApplication.
namespace cardpicture {

constexpr int kFieldCount = 10;
// The card picture's size (the template, resource 148).
constexpr int kCardWidth = 400;
constexpr int kCardHeight = 506;
// The point the holder's photo is centred on, in card coordinates.
constexpr int kPhotoCentreX = 320;
constexpr int kPhotoCentreY = 120;

// The place of one field on the card: left, top, right, bottom (right and bottom
// exclusive), in card coordinates.
struct FieldSlot
{
    int left, top, right, bottom;
    QRect Rect() const { return QRect(left, top, right - left, bottom - top); }
};

// In slot order: name, sex, nation, birth year, month and day, address, ID number,
// issuing authority, validity.
inline constexpr std::array<FieldSlot, kFieldCount> kFieldSlots {{
    {75, 38, 198, 58},
    {75, 65, 115, 85},
    {160, 65, 260, 85},
    {75, 95, 115, 115},
    {137, 95, 158, 115},
    {172, 95, 193, 115},
    {75, 125, 260, 185},
    {132, 205, 361, 225},
    {154, 430, 361, 450},
    {154, 465, 361, 485},
}};

using FieldTexts = std::array<QString, kFieldCount>;

// "20100101-20200101" becomes "2010.01.01-2020.01.01": a "." is inserted before the
// characters at 15, 13, 6 and 4, in that order, each counted in the text of that
// moment. A start date followed by words ("20100101-长期") gets the dots of the date
// only; any other text is shown as read.
QString FormatValidity(const QString &validity);

// A record's ten texts in slot order, the validity as it is shown.
FieldTexts RecordFieldTexts(const IdCardRecord &record);

// The fields' font: "宋体", 16 pixels high, normal weight.
QFont FieldFont();
// The smallest size FieldFontFor gives a text that does not fit its box.
constexpr int kSmallestFieldPixelSize = 9;

// How a field's text is laid out in its box, on screen and in the export alike: from
// the top-left corner, wrapped at word boundaries, and inside a word (a long number)
// when a word is wider than the box.
QTextOption FieldTextOption();

// The field font at the largest size, at most 16 pixels and at least
// kSmallestFieldPixelSize, at which the text wrapped to the box's width fits the box's
// height; one line always counts as fitting. So an address longer than its three lines
// gets smaller letters instead of being cut.
QFont FieldFontFor(const QString &text, const QSize &box);

// Draws a field's text into its box as the dialog's box shows it.
void DrawFieldText(QPainter &painter, const QRect &box, const QString &text);

// The rectangle a photo of that size takes, centred on (centreX, centreY) with its
// halves truncated: (x - w/2, y - h/2) to (x + w/2, y + h/2).
QRect PhotoRect(const QSize &photo, int centreX = kPhotoCentreX, int centreY = kPhotoCentreY);

// The card picture as exported: the template at (0, 0) on white, each text in black
// in its slot as DrawFieldText lays it out, the photo at its
// natural size centred on the photo point. As large as the template (the card size
// when the template is missing).
QImage ComposeCardPicture(const QImage &cardTemplate, const FieldTexts &texts, const QImage &photo);

// Writes the picture as a JPEG file readable by its owner only (0600): the file holds
// a person's identity data. Written beside the target and renamed over it, so the
// target is the whole new picture or untouched. False, with a reason, on failure.
bool WriteCardPicture(const QImage &picture, const QString &path, QString *error = nullptr);

} // namespace cardpicture
