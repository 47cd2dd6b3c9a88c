/*
 * Checks the pane that previews a file and lists its facts, by writing files, showing them and
 * comparing the sheet's rows and the preview's pixels. The helpers make the files: some are
 * encoded through imagekit, others are patched or put together byte by byte, so that their headers
 * hold exactly what a test needs. The sheet is read through its visible captions, so a changed
 * caption breaks these tests. Loading can go on after a picture has been asked for, so the final
 * state may be checked only once the pane has stopped loading.
 */
#include "ViewerTestSupport.h"
#include "common/ExifJpeg.h"
#include "common/TestSupport.h"
#include "viewer/CPicFileInfo.h"
#include "viewer/PreviewGeometry.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTreeWidget>
#include <QtEndian>

#include <cstdlib>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

using namespace viewertest;

namespace {

QTreeWidget *Grid(const Pane &p)
{
    return platform::DlgItemAs<QTreeWidget>(p.pane, CPicFileInfo::kGridId);
}

// Gives null when no group has this caption, which GroupShown reports as not shown and Value as
// "<no group>".
QTreeWidgetItem *GroupItem(QTreeWidget *grid, const QString &group)
{
    for (int i = 0; i < grid->topLevelItemCount(); ++i)
        if (grid->topLevelItem(i)->text(0) == group)
            return grid->topLevelItem(i);
    return nullptr;
}

bool GroupShown(QTreeWidget *grid, const char *group)
{
    QTreeWidgetItem *item = GroupItem(grid, QString::fromUtf8(group));
    return item && !item->isHidden();
}

// The value of a row, found by its group's and its own name as shown.
QString Value(QTreeWidget *grid, const char *group, const char *row)
{
    QTreeWidgetItem *item = GroupItem(grid, QString::fromUtf8(group));
    // The texts in angle brackets let a failed comparison tell a missing group or row from one
    // that is there but empty.
    if (!item)
        return QStringLiteral("<no group>");
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == QString::fromUtf8(row))
            return item->child(i)->text(1);
    return QStringLiteral("<no row>");
}

// The five picture rows, joined with "|".
QString PictureRows(QTreeWidget *grid)
{
    // The order is width, height, bit depth, colour mode and DPI, so a result looks like
    // "248|351|24|RGB|300 X 300".
    QStringList values;
    for (const char *row : {"宽度", "高度", "位深", "色彩模式", "DPI"})
        values.append(Value(grid, "图片", row));
    return values.join(QLatin1Char('|'));
}

QByteArray Encoded(const imagekit::Picture &picture, core::ImageType type)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(picture.SaveMemory(bytes, type));
    // QByteArray copies the bytes here, so the result does not depend on the local vector.
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// The picture is taken by value, so a const one can be passed in and used again with another
// resolution.
imagekit::Picture WithDpi(imagekit::Picture picture, int dpiX, int dpiY)
{
    picture.SetDpi(dpiX, dpiY);
    return picture;
}

// A JPEG whose JFIF header gives no density unit, so no resolution.
QByteArray JpegWithoutDpi(const imagekit::Picture &picture)
{
    QByteArray bytes = Encoded(picture, core::ImageType::Jpeg);
    // A JFIF file begins with two markers of two bytes and a length of two, so the identifier is
    // at offset 6. With its closing null and two version bytes that puts the unit at 13 and the
    // two densities, high byte first, at 14 to 17. The check makes sure that the patch hits this
    // header.
    EXPECT_EQ(bytes.mid(6, 4), QByteArray("JFIF"));
    bytes[13] = 0; // units: none
    bytes[14] = 0;
    bytes[15] = 1;
    bytes[16] = 0;
    bytes[17] = 1;
    return bytes;
}

// A BMP with zero pixels per metre.
QByteArray BmpWithoutDpi(const imagekit::Picture &picture)
{
    QByteArray bytes = Encoded(picture, core::ImageType::Bmp);
    // The two resolution fields take four bytes each and start 24 bytes into the info header,
    // which follows the 14 bytes of the file header: 14 + 24 = 38.
    for (int i = 38; i < 46; ++i)
        bytes[i] = 0;
    return bytes;
}

// Puts the low byte first whatever the machine's own order, and drops what is above 16 bits.
QByteArray Le16(int v)
{
    return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff);
}
QByteArray Le32(uint32_t v)
{
    return Le16(int(v & 0xffff)) + Le16(int(v >> 16));
}

// An 8 x 2 BMP of 1, 4 or 8 bits per pixel with a grey palette, rows of stripes.
QByteArray PaletteBmp(int bits)
{
    const int colours = 1 << bits;
    // BMP rows are padded to a multiple of 4 bytes. For 8 pixels, 1 bit gives (39 / 32) * 4 = 4, 4
    // bits give (63 / 32) * 4 = 4 and 8 bits give (95 / 32) * 4 = 8.
    const int rowBytes = ((8 * bits + 31) / 32) * 4;
    QByteArray palette;
    for (int i = 0; i < colours; ++i) {
        // Spreads the greys evenly from 0 to 255: with 16 colours, entry 1 is 255 / 15 = 17. Each
        // entry is three equal colour bytes and an unused one.
        const char grey = char(255 * i / (colours - 1));
        palette += QByteArray(3, grey) + '\0';
    }
    QByteArray pixels;
    // The patterns 10101010 and 01010101 are complements, so at one bit per pixel light and dark
    // change places between the two rows.
    for (int y = 0; y < 2; ++y)
        pixels += QByteArray(rowBytes, char(y ? 0x55 : 0xaa));
    // The pixels start after the file header, the info header and the palette: with 2 colours of 4
    // bytes that is 14 + 40 + 8 = 62.
    const uint32_t offset = 14 + 40 + uint32_t(palette.size());
    // The two zeros after the size of the pixel data are the resolution fields, so these files
    // state none and the sheet has to fall back on 96 X 96.
    return QByteArray("BM") + Le32(offset + uint32_t(pixels.size())) + Le32(0) + Le32(offset) + Le32(40) + Le32(8) +
           Le32(2) + Le16(1) + Le16(bits) + Le32(0) + Le32(uint32_t(pixels.size())) + Le32(0) + Le32(0) +
           Le32(uint32_t(colours)) + Le32(0) + palette + pixels;
}

// An 8 x 2 black-and-white TIFF, one bit per pixel, uncompressed.
QByteArray MonoTiff()
{
    struct Entry
    {
        int tag, type;
        uint32_t value;
    };
    // TIFF wants its entries in ascending order of tag. Type 3 is a 16-bit value and type 4 a
    // 32-bit one. Tag 273, where the pixels start, is 0 here and filled in by the loop, as it
    // depends on the number of entries. There is no resolution entry.
    const Entry entries[] = {{256, 3, 8}, {257, 3, 2}, {258, 3, 1}, {259, 3, 1}, {262, 3, 1},
                             {273, 4, 0}, {277, 3, 1}, {278, 3, 2}, {279, 4, 2}};
    const int count = int(std::size(entries));
    // The header takes 8 bytes, the entry count 2, each entry 12 and the offset of a next
    // directory 4. With nine entries the pixels start at 8 + 2 + 108 + 4 = 122.
    const uint32_t pixelsAt = 8 + 2 + 12 * uint32_t(count) + 4;
    // The length 4 is given because the signature ends in a null byte, which would otherwise be
    // left out.
    QByteArray data = QByteArray("II*\0", 4) + Le32(8) + Le16(count);
    for (const Entry &e : entries) {
        const uint32_t value = e.tag == 273 ? pixelsAt : e.value;
        // The value field has 4 bytes, and a 16-bit value belongs in its first two, so two zero
        // bytes follow it.
        data += Le16(e.tag) + Le16(e.type) + Le32(1) + (e.type == 3 ? Le16(int(value)) + Le16(0) : Le32(value));
    }
    // The zero says that no further directory follows. After it come the two rows of one byte
    // each, 11110000 and 00001111.
    return data + Le32(0) + QByteArray("\xf0\x0f", 2);
}

uint32_t Crc32(const QByteArray &bytes)
{
    uint32_t crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray PngChunk(const char *type, const QByteArray &data)
{
    // The length counts the data alone, while the checksum covers the type and the data. For an
    // empty IEND the length is 0 and the checksum is that of its four letters.
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(Crc32(body), crc.data());
    return chunk + crc;
}

// A small PNG whose header claims 30000 x 30000 colour pixels (2.7 GB).
QByteArray HugeClaimPng()
{
    // The last three bytes stay zero: the standard compression and filter methods, and no
    // interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(30000, header.data());
    qToBigEndian<quint32>(30000, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // RGB
    const QByteArray idat = QByteArray::fromHex("789c636000000001000100"); // a few zero bytes
    // The chunks carry matching lengths and checksums, so a reader cannot turn the file down for
    // those and has to deal with the size that the header claims.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", idat) +
           PngChunk("IEND", {});
}

// Returns the path even if writing failed; the failure is recorded and the test goes on.
QString Write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(testsupport::WriteFile(path, bytes));
    return path;
}

} // namespace

TEST(CQPicProperty, PreviewAndSheetTabsWithABlankSheetAtFirst)
{
    Pane p;
    ASSERT_EQ(p.pane->PageCount(), 2);
    EXPECT_EQ(p.pane->Page(0)->Caption(), QStringLiteral("预览"));
    EXPECT_EQ(p.pane->Page(1)->Caption(), QStringLiteral("属性"));
    EXPECT_EQ(platform::DlgItem(p.pane, kSheetId), p.pane->Page(1));
    QTreeWidget *grid = Grid(p);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->parentWidget(), p.pane->Page(1));
    EXPECT_TRUE(grid->isHeaderHidden());
    EXPECT_EQ(grid->columnWidth(0), 100);
    EXPECT_FALSE(grid->accessibleName().isEmpty());
    EXPECT_EQ(p.pane->Page(1)->accessibleName(), QStringLiteral("属性"));
    // Two groups in order, with their rows in order, all hidden and empty.
    ASSERT_EQ(grid->topLevelItemCount(), 2);
    // The rows are compared by position below and not looked up by name, so two that changed
    // places would fail.
    const std::pair<const char *, std::vector<const char *>> groups[] = {
        {"文件", {"文件名", "描述", "文件大小", "修改时间", "创建时间", "访问时间"}},
        {"图片", {"宽度", "高度", "位深", "色彩模式", "DPI"}},
    };
    for (int g = 0; g < 2; ++g) {
        QTreeWidgetItem *group = grid->topLevelItem(g);
        EXPECT_EQ(group->text(0), QString::fromUtf8(groups[g].first));
        EXPECT_TRUE(group->isHidden());
        EXPECT_TRUE(group->isExpanded());
        ASSERT_EQ(size_t(group->childCount()), groups[g].second.size());
        for (int r = 0; r < group->childCount(); ++r) {
            EXPECT_EQ(group->child(r)->text(0), QString::fromUtf8(groups[g].second[size_t(r)]));
            EXPECT_TRUE(group->child(r)->text(1).isEmpty());
        }
    }
    // The sheet covers its page.
    p.ClickTab(1);
    EXPECT_EQ(grid->geometry(), p.pane->Page(1)->rect());
}

TEST(CQPicProperty, SheetRowsForPicturesWithAndWithoutResolution)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("sheet"));
    const imagekit::Picture colour = Quarters(248, 351);
    imagekit::Picture grey = Quarters(120, 80);
    ASSERT_TRUE(grey.GrayScale());
    // The half-transparent fill needs an alpha channel, which PNG stores: that makes the 32 bits
    // expected for alpha.png.
    QImage alpha(30, 20, QImage::Format_ARGB32);
    alpha.fill(qRgba(10, 20, 30, 128));
    // A file that states no resolution is listed with 96 X 96, and the colour mode reads RGB for
    // grey and one-bit pictures too. The row with 150 X 75 would show the two axes being swapped.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *rows; // width|height|bits|colour mode|DPI
    } rows[] = {
        {"page.jpg", Encoded(WithDpi(colour, 300, 300), core::ImageType::Jpeg), "248|351|24|RGB|300 X 300"},
        {"plain.JPEG", JpegWithoutDpi(colour), "248|351|24|RGB|96 X 96"},
        {"grey.png", Encoded(WithDpi(grey, 200, 200), core::ImageType::Png), "120|80|8|RGB|200 X 200"},
        {"alpha.png", Encoded(imagekit::Picture(alpha, 72, 72), core::ImageType::Png), "30|20|32|RGB|72 X 72"},
        {"scan.tif", Encoded(WithDpi(colour, 150, 75), core::ImageType::Tiff), "248|351|24|RGB|150 X 75"},
        {"scan.TIFF", Encoded(WithDpi(grey, 600, 600), core::ImageType::Tiff), "120|80|8|RGB|600 X 600"},
        {"card.bmp", Encoded(WithDpi(colour, 300, 300), core::ImageType::Bmp), "248|351|24|RGB|300 X 300"},
        {"old.bmp", BmpWithoutDpi(colour), "248|351|24|RGB|96 X 96"},
        // The bits as the file stores them, not as the picture is held in memory.
        {"mono.bmp", PaletteBmp(1), "8|2|1|RGB|96 X 96"},
        {"sixteen.bmp", PaletteBmp(4), "8|2|4|RGB|96 X 96"},
        {"palette.bmp", PaletteBmp(8), "8|2|8|RGB|96 X 96"},
        {"mono.tif", MonoTiff(), "8|2|1|RGB|96 X 96"},
        // A PNG under a JPEG's name is recognised by its content.
        {"misnamed.jpg", Encoded(WithDpi(grey, 200, 200), core::ImageType::Png), "120|80|8|RGB|200 X 200"},
    };
    // One pane serves all the rows, so each also checks that nothing of the picture before it
    // stays behind.
    Pane p;
    QTreeWidget *grid = Grid(p);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = Write(folder, QString::fromUtf8(row.name), row.bytes);
        ShowLoaded(*p.pane, path);
        EXPECT_TRUE(GroupShown(grid, "文件"));
        EXPECT_TRUE(GroupShown(grid, "图片"));
        EXPECT_EQ(PictureRows(grid), QString::fromUtf8(row.rows));
        EXPECT_EQ(Value(grid, "文件", "文件名"), QString::fromUtf8(row.name));
        EXPECT_EQ(Value(grid, "文件", "文件大小"), QString::number(row.bytes.size() / 1048576.0, 'f', 2) + "MB");
        // MatchExtension goes by the name alone, so misnamed.jpg is described as a JPEG although
        // its picture rows come from the PNG inside.
        EXPECT_EQ(Value(grid, "文件", "描述"),
                  QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).comment());
        EXPECT_TRUE(p.preview->HasPicture());
        // Each group row shows its rows' values joined, under a bold caption.
        for (const char *group : {"文件", "图片"}) {
            QTreeWidgetItem *item = GroupItem(grid, QString::fromUtf8(group));
            EXPECT_TRUE(item->font(0).bold());
            QStringList values;
            for (int i = 0; i < item->childCount(); ++i)
                values.append(item->child(i)->text(1));
            // The expected text is joined from the rows as they are displayed, so the time rows
            // need no known values here.
            EXPECT_EQ(item->text(1), values.join(QStringLiteral(", ")));
        }
    }
}

TEST(CQPicProperty, APhotographStoredSidewaysShowsUprightWithItsUprightSize)
{
    // A phone held upright stores the sensor's rows sideways and says so in its EXIF
    // block: turned left as stored, tagged to be turned right when shown.
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("sideways"));
    imagekit::Picture stored = Quarters(240, 120);
    ASSERT_TRUE(stored.RotateLeft());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(stored.SaveMemory(bytes, core::ImageType::Jpeg));
    // EXIF orientation 6 asks for a quarter turn clockwise. The pixels are stored as 120 x 240, so
    // a sheet that ignored the tag would read 120|240.
    const std::vector<uint8_t> tagged = testsupport::WithExifOrientation(bytes, 6);
    const QString path = Write(folder, QStringLiteral("phone.jpg"),
                               QByteArray(reinterpret_cast<const char *>(tagged.data()), qsizetype(tagged.size())));

    Pane p;
    // ShowPicture is called directly and not through ShowLoaded, so that the rows are looked at
    // before the test waits for loading to end.
    p.pane->ShowPicture(path);
    // Upright from the first facts, which the header gives, to the decoded picture's.
    EXPECT_EQ(PictureRows(Grid(p)), QStringLiteral("240|120|24|RGB|96 X 96"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !p.pane->IsLoading(); }, 20000));
    EXPECT_EQ(PictureRows(Grid(p)), QStringLiteral("240|120|24|RGB|96 X 96"));
    // The preview shows it upright: wide, red at the top left, dark at the bottom right.
    const QImage shown = Shown(p.preview);
    const QRect box = PaintedBox(shown);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GT(box.width(), box.height());
    // JPEG is lossy and the preview scales the picture, so colours are compared with a margin in
    // each channel.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 && std::abs(qBlue(a) - qBlue(b)) < 40;
    };
    // An eighth of the box inwards from a corner lies well inside that quarter, away from the
    // edges where colours mix.
    const QPoint inset(box.width() / 8, box.height() / 8);
    EXPECT_TRUE(near(shown.pixel(box.topLeft() + inset), kTopLeft));
    EXPECT_TRUE(near(shown.pixel(box.bottomRight() - inset), kBottomRight));
    // A picture flipped across its diagonal would still have the other two corners right; this
    // third one rules that out.
    EXPECT_TRUE(near(shown.pixel(box.topRight() + QPoint(-inset.x(), inset.y())), kTopRight));
}

TEST(CQPicProperty, ANonPictureHidesThePictureGroupUntilThenextPicture)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("nonpicture"));
    Pane p;
    QTreeWidget *grid = Grid(p);
    const QString photo = Write(folder, QStringLiteral("photo.png"), Encoded(Quarters(64, 48), core::ImageType::Png));
    ShowLoaded(*p.pane, photo);
    ASSERT_TRUE(GroupShown(grid, "图片"));

    // 1572864 / 1048576 is exactly 1.5, which has to appear as 1.50MB.
    const QString clip = Write(folder, QStringLiteral("clip.mp4"), QByteArray(1572864, '\0'));
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Month, day, hour, minute and second all have one digit, which shows that the sheet writes
    // them without leading zeros.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2013, 5, 7), QTime(9, 3, 5)), QFileDevice::FileModificationTime));
    file.close();
    ShowLoaded(*p.pane, clip);
    EXPECT_TRUE(GroupShown(grid, "文件"));
    EXPECT_FALSE(GroupShown(grid, "图片"));
    EXPECT_EQ(Value(grid, "文件", "文件名"), QStringLiteral("clip.mp4"));
    EXPECT_EQ(Value(grid, "文件", "文件大小"), QStringLiteral("1.50MB"));
    EXPECT_EQ(Value(grid, "文件", "修改时间"), QStringLiteral("2013-5-7 9:3:5"));
    EXPECT_FALSE(Value(grid, "文件", "访问时间").isEmpty());
    EXPECT_FALSE(p.preview->HasPicture());
    // An empty box means that nothing is painted, so the photo displayed before is gone from the
    // screen and not only from the pane's state.
    EXPECT_EQ(PaintedBox(Shown(p.preview)), QRect());

    // A picture again: the group is back with the new picture's values.
    const QString other = Write(folder, QStringLiteral("other.jpg"), Encoded(Quarters(90, 30), core::ImageType::Jpeg));
    ShowLoaded(*p.pane, other);
    EXPECT_TRUE(GroupShown(grid, "图片"));
    // Size and format both differ from the first photo's, so 64|48 here would mean that its values
    // had stayed.
    EXPECT_EQ(PictureRows(grid), QStringLiteral("90|30|24|RGB|96 X 96"));
    EXPECT_TRUE(p.preview->HasPicture());
}

// What users keep in their save folder: none of it shows a picture, none of it blocks
// or crashes, and the sheet shows what can be known.
TEST(CQPicProperty, HostileFilesShowNoPictureAndWhatCanBeKnown)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("hostile"));
    const QString good = Write(folder, QStringLiteral("good.png"), Encoded(Quarters(64, 48), core::ImageType::Png));
    const QMimeDatabase mimes;
    auto local = [](const QString &path) { return QFile::encodeName(path); };
    const struct
    {
        const char *name;
        std::function<void(const QString &path)> make;
        const char *kind; // the mime type that names it, or null for "by its name"
        const char *size;
    } rows[] = {
        {"empty.jpg", [](const QString &path) { testsupport::WriteFile(path, {}); }, nullptr, "0.00MB"},
        {"huge.png", [](const QString &path) { testsupport::WriteFile(path, HugeClaimPng()); }, nullptr, "0.00MB"},
        {"notes.jpg", [](const QString &path) { testsupport::WriteFile(path, "not a picture\n"); }, nullptr,
         "0.00MB"},
        {"album.png", [](const QString &path) { QDir().mkdir(path); }, "inode/directory", "0.00MB"},
        {"locked.jpg",
         [](const QString &path) {
             // The size can be known without opening the file: 100000 / 1048576 = 0.095, shown as
             // 0.10MB. The content is no picture either, so the row also holds for root, whom the
             // missing permissions do not stop.
             testsupport::WriteFile(path, QByteArray(100000, 'x'));
             QFile::setPermissions(path, {});
         },
         nullptr, "0.10MB"},
        {"pipe.jpg", [&](const QString &path) { ::mkfifo(local(path).constData(), 0600); }, "inode/fifo", "0.00MB"},
        {"gone.png", [&](const QString &path) { ASSERT_EQ(::symlink("nowhere.png", local(path).constData()), 0); }, "inode/symlink",
         "0.00MB"},
        {"loop.jpg",
         [&](const QString &path) {
             // The two links point at each other, so following them ends in an error and the facts
             // have to come from the link itself.
             ASSERT_EQ(::symlink("loop2.jpg", local(path).constData()), 0);
             ASSERT_EQ(::symlink("loop.jpg", local(folder + QStringLiteral("/loop2.jpg")).constData()), 0);
         },
         "inode/symlink", "0.00MB"},
    };
    Pane p;
    QTreeWidget *grid = Grid(p);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(row.name);
        row.make(path);
        // A good picture is displayed before each row, so the checks after it prove that the
        // preview was cleared and not that it had never been filled.
        ShowLoaded(*p.pane, good);
        ASSERT_TRUE(p.preview->HasPicture());
        ShowLoaded(*p.pane, path);
        EXPECT_FALSE(p.preview->HasPicture());
        EXPECT_EQ(PaintedBox(Shown(p.preview)), QRect());
        EXPECT_TRUE(GroupShown(grid, "文件"));
        EXPECT_EQ(Value(grid, "文件", "文件名"), QString::fromUtf8(row.name));
        EXPECT_EQ(Value(grid, "文件", "文件大小"), QString::fromUtf8(row.size));
        EXPECT_FALSE(Value(grid, "文件", "修改时间").isEmpty());
        // Folders, FIFOs and links that lead nowhere are described by what they are; a regular
        // file, even an empty or unreadable one, by its extension.
        const QString typeName = row.kind ? mimes.mimeTypeForName(QString::fromUtf8(row.kind)).comment()
                                          : mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).comment();
        EXPECT_EQ(Value(grid, "文件", "描述"), typeName);
        // A picture's name, so the picture group shows what a picture that did not load
        // has: nothing, at the default resolution.
        EXPECT_TRUE(GroupShown(grid, "图片"));
        EXPECT_EQ(PictureRows(grid), QStringLiteral("0|0|0|RGB|96 X 96"));
    }
    // Gives the owner's rights back, so that the locked file does not outlast the test in that
    // state.
    QFile::setPermissions(folder + QStringLiteral("/locked.jpg"), QFile::ReadOwner | QFile::WriteOwner);

    // A file taken away after it was listed: only its name is known.
    ShowLoaded(*p.pane, good);
    ShowLoaded(*p.pane, folder + QStringLiteral("/deleted.jpg"));
    EXPECT_FALSE(p.preview->HasPicture());
    EXPECT_EQ(Value(grid, "文件", "文件名"), QStringLiteral("deleted.jpg"));
    EXPECT_TRUE(Value(grid, "文件", "文件大小").isEmpty());
    EXPECT_TRUE(Value(grid, "文件", "修改时间").isEmpty());
    EXPECT_EQ(PictureRows(grid), QStringLiteral("0|0|0|RGB|96 X 96"));
}

// A photograph cut short (a camera or a copy interrupted) shows what arrived, and the
// rows that never did are grey.
TEST(CQPicProperty, ATruncatedJpegShowsWhatItHolds)
{
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("cut"));
    const QByteArray whole = Encoded(WithDpi(Quarters(400, 300), 300, 300), core::ImageType::Jpeg);
    // Keeps the first 60 percent of the bytes. This relies on the encoder storing rows from top to
    // bottom; a progressive JPEG cut short would hold a coarse form of the whole picture instead.
    const QString path = Write(folder, QStringLiteral("cut.jpg"), whole.left(whole.size() * 6 / 10));
    Pane p;
    ShowLoaded(*p.pane, path);
    ASSERT_TRUE(p.preview->HasPicture());
    EXPECT_EQ(PictureRows(Grid(p)), QStringLiteral("400|300|24|RGB|300 X 300"));
    // Fitted at (133, 0) - (666, 400): the top shows the picture, the bottom is grey.
    const QImage shown = Shown(p.preview);
    // At a height of 400 the picture is 400 * 400 / 300 = 533 wide, hence from 133 to 666.
    EXPECT_EQ(PaintedBox(shown), preview::Box(133, 0, 666, 400));
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 &&
               std::abs(qBlue(a) - qBlue(b)) < 24;
    };
    EXPECT_TRUE(near(shown.pixel(150, 20), kTopLeft));
    EXPECT_TRUE(near(shown.pixel(640, 20), kTopRight));
    // Compared exactly, unlike the corners above: the missing rows are one even grey, which
    // scaling leaves as it is.
    EXPECT_EQ(shown.pixel(150, 395), qRgb(128, 128, 128));
    EXPECT_EQ(shown.pixel(640, 395), qRgb(128, 128, 128));
}
