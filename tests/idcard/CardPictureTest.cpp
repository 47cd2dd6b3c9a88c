// The card picture's rules without a window: the validity as shown, the photo's place,
// and writing the picture.
#include "IdCardTestSupport.h"
#include "common/TestSupport.h"
#include "idcard/CardPicture.h"
#include "imagekit/Picture.h"

#include <QDir>
#include <QFileInfo>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace cardpicture;

// Dots go in when the text has both a beginning and an end: a lone "20100101" comes back
// unchanged, and so do letters standing where digits belong. An end that is not a date, such as
// 长期, is kept while the beginning still gets its dots.
TEST(CardPicture, ValidityIsShownWithDotsInItsDates)
{
    const std::pair<const char *, const char *> rows[] = {
        {"20100101-20200101", "2010.01.01-2020.01.01"},
        {"20151231-20351231", "2015.12.31-2035.12.31"},
        {"20100101-长期", "2010.01.01-长期"},
        {"", ""},
        {"2010", "2010"},
        {"abcdefgh-ijklmnop", "abcdefgh-ijklmnop"},
        {"20100101", "20100101"},
    };
    for (const auto &[read, shown] : rows) {
        SCOPED_TRACE(read);
        EXPECT_EQ(FormatValidity(QString::fromUtf8(read)), QString::fromUtf8(shown));
    }
    IdCardRecord record;
    record.name = QStringLiteral("张三");
    record.validity = QStringLiteral("20100101-20200101");
    // Ties the rule to the picture: slot 9 must hold the formatted validity rather than the
    // record's raw text, and slot 0 the name as it was read.
    const FieldTexts texts = RecordFieldTexts(record);
    EXPECT_EQ(texts[0], QStringLiteral("张三"));
    EXPECT_EQ(texts[9], QStringLiteral("2010.01.01-2020.01.01"));
}

// A field's font: the field font while the wrapped text fits its box, smaller letters
// (never below the smallest size) when it does not.
TEST(CardPicture, AFieldTooLongForItsBoxGetsSmallerLettersThatFit)
{
    // The boxes come from the real slot table, so a changed slot size can change which rows below
    // fit at the full font size.
    const QRect address = kFieldSlots[6].Rect();
    const QRect name = kFieldSlots[0].Rect();
    const struct
    {
        const char *label;
        QString text;
        QRect box;
        bool fieldSize; // keeps the field font's size
        bool smallest;  // comes down to the smallest size
    } rows[] = {
        {"empty", QString(), address, true, false},
        {"short name", QStringLiteral("张三"), name, true, false},
        {"short address", QStringLiteral("北京市东城区"), address, true, false},
        {"35 characters", QStringLiteral("新疆维吾尔自治区乌鲁木齐市天山区某某路幸福小区十二号楼三单元一号（东门"), address,
            false, false},
        {"long number", QStringLiteral("110101199007050021110101199007050021"), kFieldSlots[7].Rect(), false, false},
        {"far too long", QString(400, QChar(0x6C49)), address, false, true},
        {"zero width", QStringLiteral("张三"), QRect(0, 0, 0, 20), true, false},
    };
    const int fieldSize = FieldFont().pixelSize();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        const QFont font = FieldFontFor(row.text, row.box.size());
        // Both flags are compared in both directions. A row with false, false, such as the
        // 35-character address, must therefore land strictly between the smallest size and the
        // field font's size.
        EXPECT_EQ(font.pixelSize() == fieldSize, row.fieldSize) << font.pixelSize();
        EXPECT_EQ(font.pixelSize() == kSmallestFieldPixelSize, row.smallest) << font.pixelSize();
        EXPECT_GE(font.pixelSize(), kSmallestFieldPixelSize);
        // Nothing can be measured for an empty text or a box without width, and a text already at
        // the smallest size is allowed to overflow, as the 400 characters do.
        if (row.text.isEmpty() || row.box.width() == 0 || row.smallest)
            continue;
        // Laid out as the box lays it out, one line or every line within the box.
        QTextLayout layout(row.text, font);
        layout.setTextOption(FieldTextOption());
        layout.beginLayout();
        qreal height = 0;
        int lines = 0;
        // A line needs its width before its height and natural width mean anything. createLine
        // gives an invalid line once the text is used up, which ends the loop with the number of
        // lines counted.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++lines) {
            line.setLineWidth(row.box.width());
            height += line.height();
            EXPECT_LE(line.naturalTextWidth(), row.box.width());
        }
        layout.endLayout();
        // A single line passes whatever its height; the box's height binds only once the text
        // wraps.
        EXPECT_TRUE(lines == 1 || height <= row.box.height()) << lines << " lines, " << height << " px";
    }
}

TEST(CardPicture, ThePhotoIsCentredOnItsPointWithHalvesTruncated)
{
    // The point is (320, 120), and each half is cut to a whole number before it is used. For 61x81
    // the halves are 30 and 40, so the corner is (290, 80) and the size is twice the halves,
    // 60x80. A 1x1 photo has halves of 0 and gets an empty rectangle.
    const std::pair<QSize, QRect> rows[] = {
        {QSize(102, 126), QRect(269, 57, 102, 126)},
        {QSize(61, 81), QRect(290, 80, 60, 80)},
        {QSize(1, 1), QRect(320, 120, 0, 0)},
    };
    for (const auto &[photo, place] : rows) {
        SCOPED_TRACE(testing::Message() << photo.width() << "x" << photo.height());
        EXPECT_EQ(PhotoRect(photo), place);
    }
}

TEST(CardPicture, AWrittenPictureIsAWholeJpegForItsOwnerOnly)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("cardpicture"));
    QImage picture(kCardWidth, kCardHeight, QImage::Format_RGB888);
    // A new QImage has undefined pixels, so it is filled before it is written.
    picture.fill(QColor(10, 200, 30));
    const QString path = folder + QStringLiteral("/card.jpg");
    ASSERT_TRUE(testsupport::WriteFile(path, "an older file"));
    // The older file is readable by others, so the mode check below fails if the new picture takes
    // over the permissions of the file it replaces.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QString error;
    ASSERT_TRUE(WriteCardPicture(picture, path, &error)) << error.toStdString();
    EXPECT_EQ(idcardtest::FileMode(path), 0600);
    imagekit::Picture read;
    // Loading it as a JPEG shows that the old text was replaced by a picture that decodes, with
    // the card's full size.
    ASSERT_TRUE(read.Load(path, core::ImageType::Jpeg));
    EXPECT_EQ(read.Width(), kCardWidth);
    EXPECT_EQ(read.Height(), kCardHeight);
    EXPECT_EQ(idcardtest::VisibleEntries(folder), QStringList {QStringLiteral("card.jpg")});

    // A folder that is a plain file takes no file: refused with a reason, nothing left.
    ASSERT_TRUE(testsupport::WriteFile(folder + QStringLiteral("/plain"), "x"));
    // Emptied so that the reason checked below must come from the refused call.
    error.clear();
    EXPECT_FALSE(WriteCardPicture(picture, folder + QStringLiteral("/plain/card.jpg"), &error));
    EXPECT_FALSE(error.isEmpty());
    // A null image is refused too, and the call works without an error string.
    EXPECT_FALSE(WriteCardPicture(QImage(), folder + QStringLiteral("/empty.jpg")));
    // Hidden entries are listed here, so a temporary file left by any of the three calls would
    // show up.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList {QStringLiteral("card.jpg"), QStringLiteral("plain")}));
}
