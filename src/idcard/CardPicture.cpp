/*
 * Lays a record's texts and photo out as one card image and saves it as a JPEG. RecordFieldTexts
 * supplies the texts in slot order, ComposeCardPicture paints the template, the texts and then the
 * photo, and WriteCardPicture encodes the result before it creates the file. FieldFontFor measures
 * with the same wrapping option that DrawFieldText draws with, so the lines measured are the lines
 * drawn.
 */
#include "CardPicture.h"

#include "core/AtomicFile.h"
#include "imagekit/Picture.h"

#include <QFile>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace cardpicture {

namespace {
// Checks the form only: eight digits in a row, so 20101399 passes too.
bool IsDate(QStringView text)
{
    return text.size() == 8 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}
} // namespace

QString FormatValidity(const QString &validity)
{
    QString shown = validity;
    if (validity.size() == 17 && validity[8] == QLatin1Char('-') && IsDate(QStringView(validity).left(8))
        && IsDate(QStringView(validity).mid(9))) {
        // Working from the back keeps the smaller indexes valid: a dot put in at 4 first would
        // move the start date's day from 6 to 7.
        for (const int index : {15, 13, 6, 4})
            shown.insert(index, QLatin1Char('.'));
    } else if (validity.size() > 9 && validity[8] == QLatin1Char('-') && IsDate(QStringView(validity).left(8))) {
        // A card valid for life ends in words ("长期"), which stay as they are.
        shown.insert(6, QLatin1Char('.'));
        shown.insert(4, QLatin1Char('.'));
    }
    return shown;
}

FieldTexts RecordFieldTexts(const IdCardRecord &record)
{
    // ComposeCardPicture pairs these with kFieldSlots by index, so both orders must change
    // together.
    return {record.name,      record.sex,     record.nation,           record.birthYear,
            record.birthMonth, record.birthDay, record.address,        record.idNumber,
            record.issuingAuthority, FormatValidity(record.validity)};
}

QFont FieldFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(16);
    font.setWeight(QFont::Normal);
    return font;
}

QTextOption FieldTextOption()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

namespace {
// The height the text takes wrapped to the width with the font, and its line count.
std::pair<qreal, int> WrappedHeight(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    layout.setTextOption(FieldTextOption());
    layout.beginLayout();
    qreal height = 0;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it is set before the height is read
        // and the next line created.
        line.setLineWidth(width);
        height += line.height();
        ++lines;
    }
    layout.endLayout();
    return {height, lines};
}
} // namespace

QFont FieldFontFor(const QString &text, const QSize &box)
{
    QFont font = FieldFont();
    if (text.isEmpty() || box.width() <= 0)
        return font;
    // Sizes 16 down to 10 are measured; 9 is returned unmeasured, and DrawFieldText clips what
    // still does not fit. An address 72 pixels high at size 16, over its box of 60, would be tried
    // again at 15.
    for (int size = font.pixelSize(); size > kSmallestFieldPixelSize; --size) {
        font.setPixelSize(size);
        const auto [height, lines] = WrappedHeight(text, font, box.width());
        if (lines <= 1 || height <= box.height())
            return font;
    }
    font.setPixelSize(kSmallestFieldPixelSize);
    return font;
}

void DrawFieldText(QPainter &painter, const QRect &box, const QString &text)
{
    painter.save();
    painter.setFont(FieldFontFor(text, box.size()));
    painter.setClipRect(box);
    painter.drawText(QRectF(box), text, FieldTextOption());
    painter.restore();
}

QRect PhotoRect(const QSize &photo, int centreX, int centreY)
{
    const int halfWidth = photo.width() / 2;
    const int halfHeight = photo.height() / 2;
    // QRect counts both corner points as inside, hence the -1. A 102 x 126 photo at (320, 120)
    // covers (269, 57) to (370, 182); a width of 101 gives 100.
    return QRect(QPoint(centreX - halfWidth, centreY - halfHeight), QPoint(centreX + halfWidth, centreY + halfHeight))
        .adjusted(0, 0, -1, -1);
}

QImage ComposeCardPicture(const QImage &cardTemplate, const FieldTexts &texts, const QImage &photo)
{
    const QSize size = cardTemplate.isNull() ? QSize(kCardWidth, kCardHeight) : cardTemplate.size();
    QImage picture(size, QImage::Format_RGB888);
    // A new QImage holds uninitialised pixels, and a null template paints nothing over them.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(QPoint(0, 0), cardTemplate);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    for (int slot = 0; slot < kFieldCount; ++slot)
        DrawFieldText(painter, kFieldSlots[slot].Rect(), texts[slot]);
    // Only the corner is used, so an odd-sized photo keeps its last column and row.
    if (!photo.isNull())
        painter.drawImage(PhotoRect(photo.size()).topLeft(), photo);
    return picture;
}

bool WriteCardPicture(const QImage &picture, const QString &path, QString *error)
{
    std::vector<uint8_t> bytes;
    if (picture.isNull() || !imagekit::Picture(picture).SaveMemory(bytes, core::ImageType::Jpeg)) {
        if (error)
            *error = QStringLiteral("the picture could not be encoded");
        return false;
    }
    const std::string target = QFile::encodeName(path).toStdString();
    core::AtomicFile file;
    std::string reason;
    if (!file.Create(target, reason, 0600)
        || std::fwrite(bytes.data(), 1, bytes.size(), file.File()) != bytes.size()
        || !file.Commit(reason)) {
        // fwrite gives no reason of its own, so errno supplies the text.
        if (reason.empty())
            reason = std::strerror(errno);
        if (error)
            *error = QString::fromStdString(reason);
        return false;
    }
    return true;
}

} // namespace cardpicture
