// The card picture's rules without a window: the validity as shown, the photo's place,
// and writing the picture.
#include "IdCardTestSupport.h"
#include "common/TestSupport.h"
#include "idcard/CardPicture.h"
#include "imagekit/Picture.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace cardpicture;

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
    const FieldTexts texts = RecordFieldTexts(record);
    EXPECT_EQ(texts[0], QStringLiteral("张三"));
    EXPECT_EQ(texts[9], QStringLiteral("2010.01.01-2020.01.01"));
}

TEST(CardPicture, ThePhotoIsCentredOnItsPointWithHalvesTruncated)
{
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
    picture.fill(QColor(10, 200, 30));
    const QString path = folder + QStringLiteral("/card.jpg");
    ASSERT_TRUE(testsupport::WriteFile(path, "an older file"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QString error;
    ASSERT_TRUE(WriteCardPicture(picture, path, &error)) << error.toStdString();
    EXPECT_EQ(idcardtest::FileMode(path), 0600);
    imagekit::Picture read;
    ASSERT_TRUE(read.Load(path, core::ImageType::Jpeg));
    EXPECT_EQ(read.Width(), kCardWidth);
    EXPECT_EQ(read.Height(), kCardHeight);
    EXPECT_EQ(idcardtest::VisibleEntries(folder), QStringList {QStringLiteral("card.jpg")});

    // A folder that is a plain file takes no file: refused with a reason, nothing left.
    ASSERT_TRUE(testsupport::WriteFile(folder + QStringLiteral("/plain"), "x"));
    error.clear();
    EXPECT_FALSE(WriteCardPicture(picture, folder + QStringLiteral("/plain/card.jpg"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(WriteCardPicture(QImage(), folder + QStringLiteral("/empty.jpg")));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList {QStringLiteral("card.jpg"), QStringLiteral("plain")}));
}
