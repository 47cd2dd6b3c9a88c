// The identity card dialog driven as a user would, with the stand-in reader library
// reading cards from a feed folder.
#include "IdCardTestSupport.h"
#include "common/TestSupport.h"
#include "idcard/CIDCardDlg.h"
#include "idcard/CIDPhotoViewer.h"
#include "idcard/CIdCardReader.h"
#include "idcard/CIdCardShower.h"
#include "idcard/CardReadingThread.h"
#include "imagekit/Picture.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "widgets/CXWinBar.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <QThread>

#include "widgets/CSavedNotice.h"

#include <gtest/gtest.h>

using namespace idcardtest;

namespace {

constexpr int kBar = 32;

struct CardDialog
{
    QString folder = testsupport::MakeTempFolder(QStringLiteral("carddlg"));
    QString feed = folder + QStringLiteral("/feed");
    FeedEnvironment environment {feed};
    std::unique_ptr<CIDCardDlg> dialog;
    QString chosen;
    QString suggested;
    QStringList notices;
    bool noticesOnUiThread = true;

    explicit CardDialog(CardReaderSettings settings = {})
    {
        QDir().mkpath(feed);
        dialog = std::make_unique<CIDCardDlg>(nullptr, settings);
        dialog->SetExportChooser([this](const QString &offered) {
            suggested = offered;
            return chosen;
        });
        dialog->SetNotifier([this](const QString &text) {
            notices << text;
            noticesOnUiThread = noticesOnUiThread && QThread::currentThread() == qApp->thread();
        });
        dialog->show();
    }
    CIdCardShower *Box(int slot) const
    {
        return platform::DlgItemAs<CIdCardShower>(dialog.get(), CIDCardDlg::kFirstFieldId + slot);
    }
    CIDPhotoViewer *Photo() const { return platform::DlgItemAs<CIDPhotoViewer>(dialog.get(), CIDCardDlg::kPhotoId); }
    void Export(const QString &name)
    {
        chosen = name;
        QTest::mouseClick(platform::DlgItemAs<QPushButton>(dialog.get(), CIDCardDlg::kExportId), Qt::LeftButton);
    }
};

QImage CardTemplate()
{
    QImage card(cardpicture::kCardWidth, cardpicture::kCardHeight, QImage::Format_RGB888);
    card.fill(Qt::white);
    QPainter painter(&card);
    painter.drawImage(0, 0, QImage(QStringLiteral(":/res/148.png")));
    return card;
}

// The mean difference of the colour channels of two pictures over a region.
double MeanDifference(const QImage &a, const QImage &b, const QRect &region)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = region.top(); row <= region.bottom(); ++row) {
        const uchar *p = x.constScanLine(row) + 3 * region.left();
        const uchar *q = y.constScanLine(row) + 3 * region.left();
        for (int i = 0; i < 3 * region.width(); ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (3.0 * region.width() * region.height());
}

QStringList CardFilesLeft()
{
    const QString prefix = CIdCardReader::FilePrefix();
    return QDir(QFileInfo(prefix).path()).entryList({QFileInfo(prefix).fileName() + QStringLiteral("*")}, QDir::Files);
}

QImage LoadJpeg(const QString &path)
{
    imagekit::Picture picture;
    EXPECT_TRUE(picture.Load(path, core::ImageType::Jpeg)) << path.toStdString();
    return picture.View().convertToFormat(QImage::Format_RGB888);
}

} // namespace

TEST(CIDCardDlg, OpensCentredWithTheBoxesAtTheirSlotsAndNothingToExportYet)
{
    CardDialog c;
    EXPECT_EQ(c.dialog->size(), QSize(400, kBar + 40 + 506));
    // Centred on the work area like the other windows.
    const QRect work = c.dialog->screen()->availableGeometry();
    EXPECT_LE(std::abs(c.dialog->geometry().center().x() - work.center().x()), 1);
    EXPECT_LE(std::abs(c.dialog->geometry().center().y() - work.center().y()), 1);
    EXPECT_EQ(c.dialog->CardArea(), QRect(0, kBar, 400, 40 + 506));
    ASSERT_NE(c.dialog->WinBar(), nullptr);
    EXPECT_EQ(c.dialog->windowTitle(), QStringLiteral("二代证读卡器"));
    EXPECT_EQ(testsupport::UnusableControls(c.dialog.get()).join(QLatin1Char('\n')).toStdString(), "");
    for (int slot = 0; slot < cardpicture::kFieldCount; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_NE(c.Box(slot), nullptr);
        EXPECT_EQ(c.Box(slot)->geometry(), cardpicture::kFieldSlots[slot].Rect().translated(0, kBar));
        EXPECT_FALSE(c.Box(slot)->accessibleName().isEmpty());
        EXPECT_TRUE(c.Box(slot)->toPlainText().isEmpty());
    }
    EXPECT_EQ(c.Photo()->size(), QSize(0, 0));
    auto *button = platform::DlgItemAs<QPushButton>(c.dialog.get(), CIDCardDlg::kExportId);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("导出图片"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("导出图片"));
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->isEnabled()) << "no card has been read yet";
    EXPECT_TRUE(c.Box(0)->isVisible());
    EXPECT_EQ(button->geometry().bottom() + 1, c.dialog->height() - 5);
    EXPECT_LE(std::abs(button->geometry().center().x() - 200), 1);
}

TEST(CIDCardDlg, ACardReadFillsTheBoxesAndPhotoAndTheExportDrawsThemAtTheirSlots)
{
    CardDialog c;
    QImage photoImage(60, 80, QImage::Format_RGB888);
    photoImage.fill(QColor(200, 30, 30));
    const QString photo = c.folder + QStringLiteral("/photo.png");
    ASSERT_TRUE(photoImage.save(photo));
    ASSERT_EQ(RunCardFeedTool({"--feed", c.feed, "--card", "one", "--name", "王小明", "--sex", "2", "--nation", "05",
                  "--birth", "19900705", "--address", "北京市东城区某某街道一号院二号楼三单元四零一室",
                  "--id", "11010119900705002X", "--authority", "北京市公安局东城分局", "--valid-from", "20100101",
                  "--valid-to", "20200101", "--photo", photo}),
        0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !c.Box(0)->toPlainText().isEmpty(); }, 10000));
    const QStringList shown = {"王小明", "女", "维吾尔", "1990", "07", "05",
                               "北京市东城区某某街道一号院二号楼三单元四零一室", "11010119900705002X",
                               "北京市公安局东城分局", "2010.01.01-2020.01.01"};
    for (int slot = 0; slot < cardpicture::kFieldCount; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(c.Box(slot)->toPlainText(), shown[slot]);
    }
    EXPECT_TRUE(c.Photo()->HasPhoto());
    // On its point of the card as shown, below the window bar like the field boxes.
    EXPECT_EQ(c.Photo()->geometry(), QRect(290, 80, 60, 80).translated(0, c.dialog->CardArea().top()));
    EXPECT_TRUE(CardFilesLeft().isEmpty()) << CardFilesLeft().join(' ').toStdString();

    // The user's correction is what the export draws.
    c.Box(0)->setPlainText(QStringLiteral("王晓明"));
    c.Export(c.folder + QStringLiteral("/card"));
    const QString exported = c.folder + QStringLiteral("/card.jpg");
    ASSERT_TRUE(QFileInfo::exists(exported));
    EXPECT_EQ(FileMode(exported), 0600);
    EXPECT_TRUE(c.notices.isEmpty());
    const QImage picture = LoadJpeg(exported);
    ASSERT_EQ(picture.size(), QSize(400, 506));

    // Each slot of the export looks like its text drawn alone on the card, and not like
    // the bare card.
    const QImage bare = CardTemplate();
    QStringList texts = shown;
    texts[0] = QStringLiteral("王晓明");
    for (int slot = 0; slot < cardpicture::kFieldCount; ++slot) {
        SCOPED_TRACE(slot);
        const QRect region = cardpicture::kFieldSlots[slot].Rect();
        QImage alone = bare;
        QPainter painter(&alone);
        painter.setPen(Qt::black);
        cardpicture::DrawFieldText(painter, region, texts[slot]);
        painter.end();
        const double toAlone = MeanDifference(picture, alone, region);
        const double toBare = MeanDifference(picture, bare, region);
        EXPECT_LT(toAlone, toBare / 3) << "alone " << toAlone << " bare " << toBare;
    }
    // The photo sits on its point, at its natural size.
    const QRect photoPlace(290, 80, 60, 80);
    QImage red = bare;
    QPainter(&red).fillRect(photoPlace, QColor(200, 30, 30));
    EXPECT_LT(MeanDifference(picture, red, photoPlace.adjusted(2, 2, -2, -2)), 8);
    EXPECT_LT(MeanDifference(picture, bare, QRect(280, 60, 8, 8)), 8);

    // The next card replaces the correction.
    ASSERT_EQ(RunCardFeedTool({"--feed", c.feed, "--card", "two", "--demo", "--name", "赵六"}), 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return c.Box(0)->toPlainText() == QStringLiteral("赵六"); }, 10000));
}

TEST(CIDCardDlg, CyclesWithoutANewCardLeaveWhatTheUserTyped)
{
    CardDialog c;
    // Before any card: what is typed into an empty box stays through empty cycles.
    c.Box(6)->setPlainText(QStringLiteral("手写的住址"));
    for (int i = 0; i < 3; ++i)
        platform::SendMessage(c.dialog.get(), msg::kCardReadCycleEnded, 0);
    QTest::qWait(1500); // the reader's own empty cycles too
    EXPECT_EQ(c.Box(6)->toPlainText(), QStringLiteral("手写的住址"));

    ASSERT_EQ(RunCardFeedTool({"--feed", c.feed, "--card", "one", "--demo", "--name", "张三"}), 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return c.Box(0)->toPlainText() == QStringLiteral("张三"); }, 10000));
    c.Box(0)->setPlainText(QStringLiteral("张叁"));
    for (int i = 0; i < 3; ++i)
        platform::SendMessage(c.dialog.get(), msg::kCardReadCycleEnded, 0);
    QTest::qWait(1500);
    EXPECT_EQ(c.Box(0)->toPlainText(), QStringLiteral("张叁")) << "a correction outlives cycles without a card";
    EXPECT_TRUE(c.Photo()->HasPhoto());

    ASSERT_EQ(RunCardFeedTool({"--feed", c.feed, "--card", "two", "--demo", "--name", "李四"}), 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return c.Box(0)->toPlainText() == QStringLiteral("李四"); }, 10000))
        << "a new card replaces it";
}

TEST(CIDCardDlg, NothingIsExportedBeforeACardAndNamesGetTheirExtension)
{
    CardDialog c;
    // Before a card: the button is off, and even a click that reaches it writes nothing.
    auto *button = platform::DlgItemAs<QPushButton>(c.dialog.get(), CIDCardDlg::kExportId);
    EXPECT_FALSE(button->isEnabled());
    c.Export(c.folder + QStringLiteral("/early"));
    QMetaObject::invokeMethod(button, "clicked", Q_ARG(bool, false));
    EXPECT_FALSE(QFileInfo::exists(c.folder + QStringLiteral("/early.jpg")));
    EXPECT_TRUE(c.suggested.isEmpty()) << "no save dialog was offered";

    ASSERT_EQ(RunCardFeedTool({"--feed", c.feed, "--card", "one", "--demo", "--name", "张三"}), 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return button->isEnabled(); }, 10000));
    EXPECT_EQ(c.Box(0)->toPlainText(), QStringLiteral("张三"));
    const struct
    {
        const char *chosen;
        const char *written;
    } rows[] = {
        {"card", "card.jpg"},
        {"upper.JPG", "upper.JPG"},
        {"photo.jpeg", "photo.jpeg.jpg"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.chosen);
        c.Export(c.folder + QLatin1Char('/') + QString::fromUtf8(row.chosen));
        const QString path = c.folder + QLatin1Char('/') + QString::fromUtf8(row.written);
        ASSERT_TRUE(QFileInfo::exists(path));
        const QImage picture = LoadJpeg(path);
        ASSERT_EQ(picture.size(), QSize(400, 506));
        EXPECT_GT(MeanDifference(picture, CardTemplate(), cardpicture::kFieldSlots[0].Rect()), 3) << "the name";
        // What was written is told over the card, clear of the export button.
        ASSERT_NE(c.dialog->Notice(), nullptr);
        EXPECT_TRUE(c.dialog->Notice()->isVisible());
        EXPECT_EQ(c.dialog->Notice()->Path(), path);
        EXPECT_FALSE(c.dialog->Notice()->geometry().intersects(
            platform::DlgItem(c.dialog.get(), CIDCardDlg::kExportId)->geometry()));
    }
    // A cancelled choice writes nothing; a folder nobody can write into is told.
    const QStringList before = VisibleEntries(c.folder);
    c.Export(QString());
    EXPECT_EQ(VisibleEntries(c.folder), before);
    ASSERT_TRUE(testsupport::WriteFile(c.folder + QStringLiteral("/plain"), "x"));
    c.Export(c.folder + QStringLiteral("/plain/card"));
    ASSERT_EQ(c.notices.size(), 1);
    EXPECT_TRUE(c.notices[0].contains(QStringLiteral("plain/card.jpg")));
    QStringList expected = before + QStringList {QStringLiteral("plain")};
    expected.sort();
    EXPECT_EQ(VisibleEntries(c.folder), expected);
}

namespace {
// Where the box's text lies: the bottom of its last line and its widest line, in the
// box's own pixels.
QSizeF TextExtent(const CIdCardShower *box)
{
    QSizeF extent;
    qreal top = 0;
    for (QTextBlock block = box->document()->firstBlock(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            extent.setWidth(std::max(extent.width(), line.naturalTextWidth()));
            extent.setHeight(top + line.y() + line.height());
        }
        top = extent.height();
    }
    return extent;
}
} // namespace

// The longest address a card holds (35 characters) and a number nobody could break at
// a space both stay within their boxes, on screen and in the exported picture.
TEST(CIDCardDlg, TextsLongerThanTheirBoxesWrapWithinThem)
{
    CardDialog c;
    const QString address = QStringLiteral("新疆维吾尔自治区乌鲁木齐市天山区某某路幸福小区十二号楼三单元一号（东门");
    ASSERT_EQ(address.size(), 35);
    ASSERT_EQ(RunCardFeedTool({"--feed", c.feed, "--card", "one", "--demo", "--name", "欧阳娜娜", "--address",
                  address}),
        0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return c.Box(6)->toPlainText() == address; }, 10000));
    const QString number = QStringLiteral("110101199007050021110101199007050021");
    c.Box(7)->setPlainText(number);
    QApplication::processEvents();

    const struct
    {
        int slot;
        int minimumLines;
        bool smaller; // whether the text needs smaller letters than the field font's
    } rows[] = {{6, 3, true}, {7, 1, true}, {0, 1, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.slot);
        const CIdCardShower *box = c.Box(row.slot);
        const QSizeF extent = TextExtent(box);
        const int lines = box->document()->firstBlock().layout()->lineCount();
        EXPECT_GE(lines, row.minimumLines);
        EXPECT_LE(extent.width(), box->width());
        if (lines > 1)
            EXPECT_LE(extent.height(), box->height()) << "every line is in sight";
        EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(box->font().pixelSize() < cardpicture::FieldFont().pixelSize(), row.smaller);
    }

    // In the export, the text is inside the slot and nothing of it spills onto the card.
    c.Export(c.folder + QStringLiteral("/long"));
    const QImage picture = LoadJpeg(c.folder + QStringLiteral("/long.jpg"));
    ASSERT_EQ(picture.size(), QSize(400, 506));
    const QImage bare = CardTemplate();
    const QRect addressSlot = cardpicture::kFieldSlots[6].Rect();
    EXPECT_GT(MeanDifference(picture, bare, addressSlot.adjusted(0, 2 * addressSlot.height() / 3, 0, 0)), 3)
        << "the address reaches its third line";
    // (Right of the address lies the photo; below it, until the number, only the card.)
    EXPECT_LT(MeanDifference(picture, bare, QRect(addressSlot.left(), addressSlot.bottom() + 2, addressSlot.width(), 16)), 2)
        << "below the address";
    const QRect numberSlot = cardpicture::kFieldSlots[7].Rect();
    EXPECT_LT(MeanDifference(picture, bare, QRect(numberSlot.right() + 2, numberSlot.top(), 20, numberSlot.height())), 2)
        << "right of the number";
}

// A crash between the library's write and the program's delete leaves the holder's
// files; they are gone as soon as the dialog opens, before any read.
TEST(CIDCardDlg, WhatAnInterruptedReadLeftIsGoneWhenTheDialogOpens)
{
    const QString prefix = CIdCardReader::FilePrefix();
    const QString folder = QFileInfo(prefix).path();
    const QStringList left = {QStringLiteral("idcardwz.txt"), QStringLiteral("idcardzp.bmp"), QStringLiteral("idcardpic.wlt"),
                              QStringLiteral("idcardwx.txt"), QStringLiteral(".idcardzp.bmp.a1b2c3d4.part")};
    for (const QString &name : left)
        ASSERT_TRUE(testsupport::WriteFile(folder + QLatin1Char('/') + name, "holder's data"));
    ASSERT_TRUE(testsupport::WriteFile(folder + QStringLiteral("/idcard-notes.txt"), "not a card file"));
    CardDialog c;
    for (const QString &name : left)
        EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/idcard-notes.txt")));
    QFile::remove(folder + QStringLiteral("/idcard-notes.txt"));
}

// A photo as large as the dialog is drawn scaled into its place on the card: it covers
// neither the window bar with its close button nor anything else, and Esc still closes.
TEST(CIDCardDlg, ALargePhotoIsDrawnIntoItsPlaceAndTheDialogStillCloses)
{
    CardDialog c;
    c.dialog->SetExportFolder(c.folder);
    QImage photoImage(1500, 1500, QImage::Format_RGB888);
    photoImage.fill(QColor(30, 30, 200));
    const QString photo = c.folder + QStringLiteral("/large.png");
    ASSERT_TRUE(photoImage.save(photo));
    ASSERT_EQ(RunCardFeedTool({"--feed", c.feed, "--card", "big", "--name", "李四", "--photo", photo}), 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return c.Photo()->HasPhoto(); }, 10000));
    // The card's photo area, as the window shows it.
    const QRect place = QRect(268, 52, 104, 136).translated(0, c.dialog->CardArea().top());
    EXPECT_TRUE(place.contains(c.Photo()->geometry())) << c.Photo()->geometry().x() << "," << c.Photo()->geometry().y()
                                                       << " " << c.Photo()->width() << "x" << c.Photo()->height();
    EXPECT_EQ(c.Photo()->size(), QSize(104, 104));

    c.Export(c.folder + QStringLiteral("/big"));
    const QImage picture = LoadJpeg(c.folder + QStringLiteral("/big.jpg"));
    ASSERT_EQ(picture.size(), QSize(400, 506));
    const QImage bare = CardTemplate();
    EXPECT_LT(MeanDifference(picture, bare, QRect(0, 200, 400, 306)), 3) << "nothing of the photo below its place";
    EXPECT_LT(MeanDifference(picture, bare, QRect(0, 0, 260, 30)), 3) << "nor above or beside it";

    EXPECT_EQ(c.suggested, c.folder + QStringLiteral("/李四-") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                               + QStringLiteral(".jpg"));
    QTest::keyClick(c.dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(c.dialog->isVisible());
}

TEST(CIDCardDlg, TheExportSuggestsTheHoldersNameAndTodayInThePictureFolder)
{
    CardDialog c;
    ASSERT_EQ(RunCardFeedTool({"--feed", c.feed, "--card", "one", "--demo"}), 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !c.Box(0)->toPlainText().isEmpty(); }, 10000));
    const QString pictures = c.folder + QStringLiteral("/Picture");
    c.dialog->SetExportFolder(pictures);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const struct
    {
        const char *name;
        const char *file;
    } rows[] = {
        {"王小明", "王小明"},
        {"  两个  空格 ", "两个 空格"},
        {"../../etc/x", "_.._etc_x"},
        {"", "身份证"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        c.Box(0)->setPlainText(QString::fromUtf8(row.name));
        c.Export(QString()); // cancelled: only what was offered is looked at
        EXPECT_EQ(c.suggested, pictures + QLatin1Char('/') + QString::fromUtf8(row.file) + QLatin1Char('-') + today
                                   + QStringLiteral(".jpg"));
    }
}

TEST(CIDCardDlg, ACardSetAsideIsToldInTheDialog)
{
    CardDialog c;
    c.dialog->OnMessage(platform::Message {msg::kCardReadCycleEnded, CardReadingThread::kCardSetAside, 0, {}, {}});
    ASSERT_EQ(c.notices.size(), 1);
    EXPECT_EQ(c.notices[0], QCoreApplication::translate("CIDCardDlg", CIDCardDlg::kCardSetAsideNotice));
}

TEST(CIDCardDlg, ClosingDuringAReadCycleReturnsPromptlyAndLeavesNoCardFiles)
{
    CardDialog c;
    // The reader is ready (the feed exists) and polls for a card; files of an earlier,
    // interrupted read lie in the private folder.
    const QString prefix = CIdCardReader::FilePrefix();
    for (const char *name : {"wz.txt", "zp.bmp", "pic.wlt", "wx.txt"})
        ASSERT_TRUE(testsupport::WriteFile(prefix + QLatin1String(name), "left over"));
    QTest::qWait(700);
    platform::SendMessage(c.dialog.get(), msg::kWinBarAction, CXWinBar::kActionClose);
    EXPECT_FALSE(c.dialog->isVisible());
    EXPECT_EQ(c.dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(CardFilesLeft().isEmpty()) << CardFilesLeft().join(' ').toStdString();
    c.dialog.reset();
}

TEST(CIDCardDlg, AMissingReaderLibraryIsToldOnceOnTheUiThread)
{
    CardReaderSettings settings;
    settings.libraryPath = testsupport::MakeTempFolder(QStringLiteral("nolib")) + QStringLiteral("/libRdCard.so");
    CardDialog c(settings);
    // The thread tries again about every second; the user hears of it once.
    QTest::qWait(2600);
    EXPECT_EQ(c.notices, QStringList {QStringLiteral("加载动态库失败")});
    EXPECT_TRUE(c.noticesOnUiThread);
    // The dialog stays usable: the boxes take what is typed; with no card read there is
    // nothing to export.
    QTest::keyClicks(c.Box(0), QStringLiteral("abc"));
    EXPECT_EQ(c.Box(0)->toPlainText(), QStringLiteral("abc"));
    c.Export(c.folder + QStringLiteral("/still"));
    EXPECT_FALSE(QFileInfo::exists(c.folder + QStringLiteral("/still.jpg")));
    c.dialog->reject();
    EXPECT_FALSE(c.dialog->isVisible());
}

// In English: the title, the export button, the boxes' names and the notice of a missing
// reader library; the card's face (the template and what the card says) stays as it is.
TEST(CIDCardDlg, SpeaksEnglishWithTheEnglishTranslation)
{
    testsupport::EnglishInterface english;
    ASSERT_TRUE(english.Installed());
    CardReaderSettings settings;
    settings.libraryPath = testsupport::MakeTempFolder(QStringLiteral("nolib")) + QStringLiteral("/libRdCard.so");
    CardDialog c(settings);
    EXPECT_EQ(c.dialog->windowTitle(), QStringLiteral("ID Card Reader"));
    EXPECT_EQ(c.dialog->WinBar()->Title(), QStringLiteral("ID Card Reader"));
    auto *button = platform::DlgItemAs<QPushButton>(c.dialog.get(), CIDCardDlg::kExportId);
    EXPECT_EQ(button->text(), QStringLiteral("Export picture"));
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8) << "the caption fits";
    EXPECT_LE(std::abs(button->geometry().center().x() - 200), 1);
    EXPECT_EQ(c.Box(0)->accessibleName(), QStringLiteral("Name"));
    const QStringList chinese = testsupport::ChineseTexts(c.dialog.get());
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(testsupport::WaitFor([&] { return !c.notices.isEmpty(); }));
    EXPECT_EQ(c.notices, QStringList{QStringLiteral("The card reader library could not be loaded")});
    c.dialog->reject();
}
