/*
 * Checks the list of cells behind the strip without a widget: the order of its cells, which one is
 * selected, and how a picture becomes a 128 x 128 thumbnail. Shown turns a whole list into one
 * string such as "[c.jpg] b.jpg a.jpg", so a single comparison covers order, names and selection.
 * Add puts a cell in front and selects it, Select moves the selection and reports the changed
 * indexes, and TakeSelected removes the selected cell and passes the selection on.
 */
#include "library/ThumbnailCellList.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The default size is neither square nor 128 pixels wide, so a cell made from it has to go through
// the scaling.
imagekit::Picture Solid(QRgb colour, int width = 4, int height = 3)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return imagekit::Picture(image);
}

QRgb PixelOf(const imagekit::Picture &picture, int x, int y)
{
    return picture.View().pixel(x, y);
}

// Names of the cells in list order, the selected one in brackets.
QString Shown(const ThumbnailCellList &list)
{
    QStringList names;
    // Reads the flag of each cell and not SelectedIndex, so two cells marked by mistake would show
    // two pairs of brackets.
    for (const CELLPIC &cell : list.Cells())
        names << (cell.selected ? QLatin1Char('[') + cell.name + QLatin1Char(']') : cell.name);
    return names.join(QLatin1Char(' '));
}

ThumbnailCellList ThreeCells()
{
    ThumbnailCellList list;
    // Each Add goes to the front, so c.jpg ends up as cell 0 and a.jpg as cell 2.
    for (const char *path : {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"})
        list.Add(Solid(qRgb(0, 160, 0)), QString::fromLatin1(path));
    return list;
}

} // namespace

TEST(ThumbnailCellList, TheNewestCellComesFirstAndIsTheOnlySelectedOne)
{
    ThumbnailCellList list = ThreeCells();
    EXPECT_EQ(Shown(list), QStringLiteral("[c.jpg] b.jpg a.jpg"));
    EXPECT_EQ(list.Cells()[0].path, QStringLiteral("/p/c.jpg"));
    EXPECT_EQ(list.SelectedIndex(), 0);
    for (const CELLPIC &cell : list.Cells())
        EXPECT_EQ(cell.thumbnail.View().size(), QSize(128, 128));
}

TEST(ThumbnailCellList, AWidePictureIsSqueezedIntoTheSquareByTheNearestPixel)
{
    // Four quadrants of a 4000 x 1000 photograph; columns 63 and 64 of the thumbnail
    // fall on source columns 1984 and 2015, rows 63 and 64 on source rows 496 and 503.
    QImage image(4000, 1000, QImage::Format_RGB888);
    const QRgb topLeft = qRgb(200, 0, 0), topRight = qRgb(0, 200, 0), bottomLeft = qRgb(0, 0, 200),
               bottomRight = qRgb(200, 200, 0);
    {
        // The inner block ends the painter before the image is handed on.
        QPainter painter(&image);
        painter.fillRect(0, 0, 2000, 500, QColor(topLeft));
        painter.fillRect(2000, 0, 2000, 500, QColor(topRight));
        painter.fillRect(0, 500, 2000, 500, QColor(bottomLeft));
        painter.fillRect(2000, 500, 2000, 500, QColor(bottomRight));
    }
    // The positions named above fit i * (size - 1) / 127, rounded: column 63 gives 63 * 3999 / 127
    // = 1983.8 and column 64 gives 2015.2, on either side of the colour change at 2000. Row 63
    // gives 495.6 and row 64 gives 503.4, around 500.
    const imagekit::Picture thumbnail = MakeThumbnail(imagekit::Picture(image));
    ASSERT_EQ(thumbnail.View().size(), QSize(128, 128));
    EXPECT_EQ(PixelOf(thumbnail, 63, 63), topLeft);
    EXPECT_EQ(PixelOf(thumbnail, 64, 63), topRight);
    EXPECT_EQ(PixelOf(thumbnail, 63, 64), bottomLeft);
    EXPECT_EQ(PixelOf(thumbnail, 64, 64), bottomRight);
    EXPECT_EQ(PixelOf(thumbnail, 127, 127), bottomRight);
}

TEST(ThumbnailCellList, ACellKeepsItsThumbnailAfterBorrowedPixelsAreGone)
{
    // The camera engine's rows are valid only during the call that hands them over.
    auto rows = std::make_unique<std::vector<uint8_t>>(std::vector<uint8_t>{
        10, 20, 30, 40, 50, 60, //
        70, 80, 90, 100, 110, 120});
    ThumbnailCellList list;
    // Two by two pixels, 6 bytes to a row and 3 to a pixel, so the first row holds (10, 20, 30)
    // and (40, 50, 60).
    list.Add(imagekit::Picture::Borrow(rows->data(), 2, 2, 6, 3), QStringLiteral("/p/1.jpg"));
    // Overwritten before being freed, so a cell still pointing at the rows would not show the old
    // values. The four corners of the thumbnail must still hold the four source pixels.
    std::fill(rows->begin(), rows->end(), uint8_t(255));
    rows.reset();
    const imagekit::Picture &thumbnail = list.Cells()[0].thumbnail;
    EXPECT_EQ(PixelOf(thumbnail, 0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(PixelOf(thumbnail, 127, 0), qRgb(40, 50, 60));
    EXPECT_EQ(PixelOf(thumbnail, 0, 127), qRgb(70, 80, 90));
    EXPECT_EQ(PixelOf(thumbnail, 127, 127), qRgb(100, 110, 120));
}

TEST(ThumbnailCellList, APictureThatCannotBeScaledStillMakesASelectedCell)
{
    ThumbnailCellList list = ThreeCells();
    // An empty Picture gives no thumbnail, yet the cell is added, named and selected like any
    // other.
    list.Add(imagekit::Picture(), QStringLiteral("/p/broken.jpg"));
    EXPECT_EQ(Shown(list), QStringLiteral("[broken.jpg] c.jpg b.jpg a.jpg"));
    EXPECT_FALSE(list.Cells()[0].thumbnail.IsValid());
}

TEST(ThumbnailCellList, SelectingReportsTheCellsThatChanged)
{
    ThumbnailCellList list = ThreeCells();
    // Both the cell that loses the selection and the one that gains it are reported, in ascending
    // order; when nothing new is selected, only the old one is, as with Select(3) below.
    EXPECT_EQ(list.Select(2), (std::vector<int>{0, 2}));
    EXPECT_EQ(Shown(list), QStringLiteral("c.jpg b.jpg [a.jpg]"));
    EXPECT_EQ(list.Select(2), std::vector<int>{}) << "selecting it again changes nothing";
    EXPECT_EQ(list.Select(3), std::vector<int>{2}) << "a cell that does not exist selects none";
    EXPECT_EQ(list.SelectedIndex(), -1);
    EXPECT_EQ(list.Select(-1), std::vector<int>{});
}

TEST(ThumbnailCellList, TakingTheSelectedCellSelectsTheOneThatTakesItsPlace)
{
    struct Case
    {
        const char *what;
        int cells, select;
        const char *taken, *left;
    };
    // After cell n is taken, the next older cell moves into index n and is selected; if there is
    // none, the last remaining cell is. Taking index 2 of three therefore selects index 1, b.jpg.
    const Case cases[] = {
        {"the last of three", 3, 2, "a.jpg", "c.jpg [b.jpg]"},
        {"the middle one", 3, 1, "b.jpg", "c.jpg [a.jpg]"},
        {"the first one", 3, 0, "c.jpg", "[b.jpg] a.jpg"},
        {"the only one", 1, 0, "a.jpg", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ThumbnailCellList list;
        for (int i = 0; i < c.cells; ++i)
            list.Add(Solid(qRgb(0, 0, 160)), QStringLiteral("/p/%1.jpg").arg(QChar(u'a' + i)));
        list.Select(c.select);
        const std::optional<CELLPIC> taken = list.TakeSelected();
        // Fatal, because taken is dereferenced on the next line.
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->name, QString::fromLatin1(c.taken));
        EXPECT_EQ(Shown(list), QString::fromLatin1(c.left));
    }
}

TEST(ThumbnailCellList, NothingIsTakenWithoutASelection)
{
    ThumbnailCellList list = ThreeCells();
    // Clears the selection that Add made, leaving three cells and nothing to take.
    list.Select(-1);
    EXPECT_FALSE(list.TakeSelected());
    EXPECT_EQ(Shown(list), QStringLiteral("c.jpg b.jpg a.jpg"));
    ThumbnailCellList empty;
    EXPECT_FALSE(empty.TakeSelected());
}
