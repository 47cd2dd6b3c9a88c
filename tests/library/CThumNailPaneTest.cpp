/*
 * Drives a pane and its view with synthetic clicks, wheel turns, scroll actions and deletes, and
 * judges the outcome largely by the pixels of a grabbed image. The usual case builds a Strip,
 * feeds it files and flat-coloured pictures through Take, acts on the view, then reads back
 * frames, label ink, scroll position and the files on disk. Centre, Framed and LabelInk ask the
 * layout functions for their coordinates, so they follow the current scroll position. BrokenTrash
 * makes a Delete fail on demand; the cases that use it must arm a timer first, because the message
 * box holds up the call that raised it.
 */
#include "common/TestSupport.h"
#include "imagekit/Picture.h"
#include "library/CThumNailPane.h"
#include "library/CThumbnailView.h"
#include "library/ThumbnailLayout.h"
#include "platform/DialogTemplate.h"
#include "widgets/FontSubstitutes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <vector>

using thumbnails::CellSquare;
using thumbnails::LabelOrigin;

namespace {

// Green, blue and olive fill the pictures; they differ from the background's white, the frame's
// red and the border's black, so one exact pixel comparison tells what was painted at a point.
const QRgb kGreen = qRgb(0, 160, 0);
const QRgb kBlue = qRgb(0, 0, 160);
const QRgb kOlive = qRgb(160, 160, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);

// Both is a result of its own, so a label showing two inks fails a comparison with Black as well
// as with Blue.
enum class Ink { None, Black, Blue, Both };

// A capture window's strip as the capture window makes it: a pane built as a child,
// placed and shown, with an opener that only writes down what it was asked to open.
struct Strip
{
    // Wider than the pane's 200 pixels and as tall as the 700 to which the scroll bar case grows
    // the pane.
    QWidget host;
    CThumNailPane *pane = nullptr;
    CThumbnailView *view = nullptr;
    std::vector<QString> opened;
    QString folder;
    bool created = false;

    // The height decides whether the strip scrolls: three cells need 3 x 148 = 444 pixels, so the
    // default 500 shows them all, while 300 leaves 144 to scroll.
    explicit Strip(int height = 500)
    {
        InstallFontSubstitutes();
        host.resize(300, 700);
        // The opener captures this, so a Strip has to stay where it was built; its QWidget member
        // already rules out copying and moving it.
        pane = new CThumNailPane(nullptr, [this](const QString &path) { opened.push_back(path); });
        // Kept for the case to assert on, since gtest's ASSERT macros cannot be used in a
        // constructor.
        created = pane->Create(&host);
        pane->setGeometry(0, 0, 200, height);
        pane->show();
        host.show();
        // The lookup by id can succeed only after Create; Pos, Shot and Wheel all go through this
        // pointer.
        view = platform::DlgItemAs<CThumbnailView>(&host, CThumNailPane::kViewId);
        folder = testsupport::MakeTempFolder(QStringLiteral("strip"));
    }

    // Saves a photograph (its bytes do not matter here) and hands it to the strip.
    QString Take(const QString &name, QRgb colour)
    {
        const QString path = folder + QLatin1Char('/') + name;
        // A real file has to stand at the path because Delete moves it to the trash; the pixels
        // come from the image below.
        testsupport::WriteFile(path, "picture");
        QImage image(8, 6, QImage::Format_RGB888);
        // A flat colour survives the scaling, so any pixel inside the red frame identifies the
        // picture.
        image.fill(colour);
        pane->AddPicture(path, imagekit::Picture(image));
        return path;
    }

    int Pos() const { return view->ScrollPos(Qt::Vertical); }
    // Worked out from the scroll position at the time of the call, so a point kept from before a
    // scroll no longer lies on the same cell.
    QPoint Centre(int index) const { return CellSquare(index, Pos()).center(); }
    QImage Shot() const { return view->grab().toImage(); }

    // The cells whose square wears the red frame, among those whose corner is in sight.
    std::vector<int> Framed() const
    {
        const QImage shot = Shot();
        std::vector<int> framed;
        // Twenty is well above the four cells that the fullest strip here holds.
        for (int i = 0; i < 20; ++i) {
            // The frame is drawn on the outermost pixels of the square itself, for cell 0 at (10,
            // 10) and (137, 137), and both opposite corners have to be red.
            const QRect square = CellSquare(i, Pos());
            if (shot.rect().contains(square.topLeft()) && shot.pixel(square.topLeft()) == kRed
                && shot.pixel(square.bottomRight()) == kRed)
                framed.push_back(i);
        }
        return framed;
    }

    // The ink of a cell's label: black, the selected blue, or none (no label there).
    Ink LabelInk(int index) const
    {
        const QImage shot = Shot();
        const QPoint origin = LabelOrigin(index, Pos());
        bool dark = false, blue = false;
        // These 20 rows fill the space between two squares: for cell 0 they are 138 to 157, and
        // the next square starts at 158. A blue thumbnail is therefore never scanned as blue ink.
        for (int y = origin.y(); y < origin.y() + 20; ++y)
            for (int x = origin.x(); x < origin.x() + 150; ++x) {
                // Leaves out the strip's one-pixel black border, which would count as dark ink,
                // and any part of the label that falls outside the image.
                if (!QRect(1, 1, shot.width() - 2, shot.height() - 2).contains(x, y))
                    continue;
                const QRgb c = shot.pixel(x, y);
                // Compares channels instead of exact colours, so blended glyph edges are
                // tolerated. (0, 0, 160) is blue because 160 exceeds red and green by more than
                // 60; (0, 0, 0) falls through to the dark test; white meets neither.
                if (qBlue(c) - qRed(c) > 60 && qBlue(c) - qGreen(c) > 60)
                    blue = true;
                else if (qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90)
                    dark = true;
            }
        return blue && dark ? Ink::Both : blue ? Ink::Blue : dark ? Ink::Black : Ink::None;
    }

    void Wheel(const QPoint &angleDelta)
    {
        // The pixel delta stays null, so the turn is described by the angle delta alone, where 120
        // is one ordinary notch.
        QWheelEvent event(QPointF(60, 60), view->mapToGlobal(QPointF(60, 60)), QPoint(), angleDelta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers the event before it returns, so Pos can be read straight after Wheel.
        QApplication::sendEvent(view, &event);
    }
};

QString TrashedFile(const QString &name)
{
    // On a freedesktop system the home trash keeps its files in Trash/files below the user's data
    // folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files/")
        + name;
}

// A trash that cannot be made while the object lives (or until Mend): a plain file
// stands where its folder would be; a trash already there is put aside and back.
class BrokenTrash
{
public:
    BrokenTrash()
    {
        // The data folder may not exist yet, and then the plain file below could not be written.
        QDir().mkpath(QFileInfo(m_trash).absolutePath());
        // The plain file is written only if no trash was there or the old one could be moved; if
        // the move fails, the trash stays untouched and Made returns false.
        m_made = (!QFileInfo::exists(m_trash) || QDir().rename(m_trash, m_aside)) &&
                 testsupport::WriteFile(m_trash, "not a folder");
    }
    // Puts the trash back even when a failed ASSERT leaves the case early.
    ~BrokenTrash() { Mend(); }
    bool Made() const { return m_made; }
    void Mend()
    {
        // A case may call Mend itself and the destructor calls it again; the flag turns the second
        // call into a no-op, so a trash that a later Delete has created is left alone.
        if (m_mended)
            return;
        m_mended = true;
        // Only a plain file is removed, so a trash folder that could not be moved aside survives
        // this step.
        if (QFileInfo(m_trash).isFile())
            QFile::remove(m_trash);
        // Comes after the removal because the old trash can only return to a name that is free.
        if (QFileInfo::exists(m_aside))
            QDir().rename(m_aside, m_trash);
    }

private:
    // Must be declared before m_aside, which is built from it: members are initialised in
    // declaration order.
    const QString m_trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    const QString m_aside = m_trash + QStringLiteral(".aside");
    bool m_made = false;
    bool m_mended = false;
};

} // namespace

TEST(CThumNailPane, BuildsItsScrollingViewOverItsWholeArea)
{
    Strip s;
    // Fatal checks, because the lines below go through the view pointer.
    ASSERT_TRUE(s.created);
    ASSERT_NE(s.view, nullptr);
    EXPECT_EQ(s.pane->View(), s.view);
    EXPECT_EQ(s.view->parentWidget(), s.pane);
    EXPECT_EQ(s.view->windowTitle(), QStringLiteral("thumbnailview"));
    EXPECT_EQ(s.view->geometry(), QRect(0, 0, 200, 500));
    // Only the pane is resized here; the view has to follow by itself.
    s.pane->resize(180, 420);
    EXPECT_EQ(s.view->geometry(), QRect(0, 0, 180, 420));

    QScrollBar *bar = s.view->ScrollBar(Qt::Vertical);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden()) << "nothing to scroll yet";
    EXPECT_EQ(s.view->ScrollBar(Qt::Horizontal), nullptr);

    EXPECT_FALSE(s.pane->accessibleName().isEmpty());
    // The name is Chinese when no EnglishInterface is installed; the last case expects
    // "Thumbnails" with one.
    EXPECT_EQ(s.view->accessibleName(), QStringLiteral("缩略图"));
    EXPECT_FALSE(bar->accessibleName().isEmpty());
}

TEST(CThumNailPane, TakesNoPictureBeforeItIsBuilt)
{
    CThumNailPane pane;
    // Without a parent Create reports failure and leaves View null, and AddPicture has to cope
    // with that state.
    EXPECT_FALSE(pane.Create(nullptr));
    EXPECT_EQ(pane.View(), nullptr);
    QImage image(4, 4, QImage::Format_RGB888);
    image.fill(kGreen);
    pane.AddPicture(QStringLiteral("/nowhere/1.jpg"), imagekit::Picture(image)); // no view: nothing happens
    EXPECT_EQ(pane.View(), nullptr);
}

TEST(CThumNailPane, ThreePhotographsShowNewestFirstWithOnlyTheNewestSelected)
{
    Strip s;
    s.Take(QStringLiteral("1.jpg"), kGreen);
    s.Take(QStringLiteral("2.jpg"), kBlue);
    s.Take(QStringLiteral("3.jpg"), kOlive);
    const QImage shot = s.Shot();

    EXPECT_EQ(shot.pixel(s.Centre(0)), kOlive);
    EXPECT_EQ(shot.pixel(s.Centre(1)), kBlue);
    EXPECT_EQ(shot.pixel(s.Centre(2)), kGreen);
    EXPECT_EQ(s.Framed(), std::vector<int>{0});
    EXPECT_EQ(shot.pixel(11, 11), kOlive) << "the red frame is one pixel wide";
    EXPECT_EQ(s.LabelInk(0), Ink::Blue);
    EXPECT_EQ(s.LabelInk(1), Ink::Black);
    EXPECT_EQ(s.LabelInk(2), Ink::Black);

    EXPECT_EQ(s.view->ScrollMax(Qt::Vertical), 0) << "3 x 148 fits in 500 pixels";
    EXPECT_TRUE(s.view->ScrollBar(Qt::Vertical)->isHidden());
    for (const QPoint &corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 499), QPoint(199, 499)})
        EXPECT_EQ(shot.pixel(corner), kBlack) << "black frame along the border";
    // Two background points: x 170 is to the right of the squares, which end at 137, and y 470 is
    // below the third cell, whose label area ends at 453.
    EXPECT_EQ(shot.pixel(170, 70), kWhite);
    EXPECT_EQ(shot.pixel(70, 470), kWhite);
    EXPECT_TRUE(s.view->accessibleDescription().contains(QStringLiteral("3.jpg")));
}

TEST(CThumNailPane, EveryStripStartsEmpty)
{
    Strip first;
    first.Take(QStringLiteral("1.jpg"), kGreen);
    // Built while the first strip is still alive, so a cell list shared between the two would show
    // up here or in the last check.
    Strip second;
    EXPECT_EQ(second.Shot().pixel(second.Centre(0)), kWhite);
    EXPECT_EQ(second.LabelInk(0), Ink::None);
    EXPECT_EQ(first.Shot().pixel(first.Centre(0)), kGreen) << "one strip does not empty another";
}

TEST(CThumNailPane, AClickSelectsASquareAndAnywhereElseClearsTheSelection)
{
    Strip s;
    // A braced list is evaluated from left to right, so the pictures arrive in this order:
    // paths[0] ends up in cell 2 and paths[2] in cell 0.
    const QString paths[] = {s.Take(QStringLiteral("1.jpg"), kGreen), s.Take(QStringLiteral("2.jpg"), kBlue),
                             s.Take(QStringLiteral("3.jpg"), kOlive)};
    struct Case
    {
        const char *what;
        QPoint point;
        Qt::MouseButton button;
        std::vector<int> framed;
    };
    // The centres are worked out once, which holds for the whole table because three cells in 500
    // pixels leave nothing to scroll.
    const Case cases[] = {
        {"the middle square", s.Centre(1), Qt::LeftButton, {1}},
        {"the top square's corner", QPoint(10, 10), Qt::LeftButton, {0}},
        {"the first label", QPoint(40, 145), Qt::LeftButton, {}},
        {"the gap under a label", QPoint(70, 156), Qt::LeftButton, {}},
        {"right of the squares", QPoint(160, 70), Qt::LeftButton, {}},
        {"below the last cell", QPoint(70, 470), Qt::LeftButton, {}},
        {"the right button", s.Centre(1), Qt::RightButton, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts with cell 2 selected, so an empty result proves that the click cleared
        // the selection, and {2} for the right button proves that it changed nothing.
        QTest::mouseClick(s.view, Qt::LeftButton, {}, s.Centre(2));
        QTest::mouseClick(s.view, c.button, {}, c.point);
        EXPECT_EQ(s.Framed(), c.framed);
        // A label must be blue only where its cell is the framed one; when nothing is framed, all
        // three must be black.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.LabelInk(i), c.framed == std::vector<int>{i} ? Ink::Blue : Ink::Black) << "label " << i;
    }

    // This point lies on the first label, so the selection is empty when Delete comes.
    QTest::mouseClick(s.view, Qt::LeftButton, {}, QPoint(70, 150));
    s.view->DeleteSelected();
    for (const QString &path : paths)
        EXPECT_TRUE(QFileInfo::exists(path)) << "nothing selected, nothing deleted";
    EXPECT_EQ(s.Shot().pixel(s.Centre(2)), kGreen);
}

TEST(CThumNailPane, ADoubleClickOpensThePictureWithTheDefaultProgram)
{
    Strip s;
    const QString first = s.Take(QStringLiteral("1.jpg"), kGreen);
    s.Take(QStringLiteral("2.jpg"), kBlue);
    // Cell 1 holds the older picture, which was not selected on arrival, so the opened path and
    // the new selection both have to come from the point clicked.
    QTest::mouseDClick(s.view, Qt::LeftButton, {}, s.Centre(1));
    // Comparing the whole list also demands that the opener ran just once for the double click.
    EXPECT_EQ(s.opened, std::vector<QString>{first});
    EXPECT_EQ(s.Framed(), std::vector<int>{1});

    QTest::mouseDClick(s.view, Qt::LeftButton, {}, QPoint(70, 150));
    EXPECT_EQ(s.opened.size(), 1u) << "a double click beside the squares opens nothing";
    EXPECT_EQ(s.Framed(), std::vector<int>{});
}

TEST(CThumNailPane, DeletingMovesTheFileToTheTrashAndSelectsTheCellInItsPlace)
{
    struct Case
    {
        const char *what;
        int cells, select;
        // Both fields describe the strip after the Delete. The same index stays selected if a cell
        // moves up into it: taking cell 1 of three leaves 1 selected. Taking cell 2 leaves no cell
        // 2, so the last cell, 1, is selected.
        std::vector<QRgb> left;
        std::vector<int> framed;
    };
    // Cells are taken green, blue, olive: the strip shows olive, blue, green.
    const Case cases[] = {
        {"the last of three", 3, 2, {kOlive, kBlue}, {1}},
        {"the middle one", 3, 1, {kOlive, kGreen}, {1}},
        {"the only one", 1, 0, {}, {}},
    };
    const QRgb colours[] = {kGreen, kBlue, kOlive};
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Strip s(300);
        std::vector<QString> paths;
        // The row number keeps names apart between rows, since the deleted files all end up in one
        // trash folder and a file left by an earlier row could satisfy the check.
        for (int i = 0; i < c.cells; ++i)
            paths.push_back(s.Take(QStringLiteral("row%1-%2.jpg").arg(row).arg(i), colours[i]));
        ++row;
        QTest::mouseClick(s.view, Qt::LeftButton, {}, s.Centre(c.select));
        // Cells run from newest to oldest and paths from oldest to newest, so the index is
        // mirrored: of three cells, cell 2 is paths[0] and cell 1 is paths[1].
        const QString doomed = paths[size_t(c.cells - 1 - c.select)];

        s.view->DeleteSelected();

        EXPECT_FALSE(QFileInfo::exists(doomed));
        EXPECT_TRUE(QFileInfo::exists(TrashedFile(QFileInfo(doomed).fileName()))) << "it can still be restored";
        for (const QString &path : paths) {
            if (path != doomed) {
                EXPECT_TRUE(QFileInfo::exists(path));
            }
        }
        const QImage shot = s.Shot();
        for (size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(shot.pixel(s.Centre(int(i))), c.left[i]) << "cell " << i;
        const QPoint afterLast = s.Centre(int(c.left.size()));
        // With two cells left the next centre is near y 369, outside the 300-pixel image, and is
        // not read. With none left it is the centre of cell 0, which must be white.
        if (shot.rect().contains(afterLast)) {
            EXPECT_EQ(shot.pixel(afterLast), kWhite) << "nothing after the last cell";
        }
        EXPECT_EQ(s.Framed(), c.framed);
        // In the rows with three cells the limit falls from 144 to 0, because the two that remain
        // need only 296 pixels.
        EXPECT_EQ(s.view->ScrollMax(Qt::Vertical), thumbnails::ScrollLimit(int(c.left.size()), 300));
    }
}

TEST(CThumNailPane, ACellLeavesTheStripEvenWhenItsFileCannotBeThrownAway)
{
    Strip s;
    const QString gone = s.Take(QStringLiteral("gone.jpg"), kGreen);
    const QString folder = s.Take(QStringLiteral("folder.jpg"), kBlue);
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));

    // No timer waits to close a message box in this case, so both Deletes have to return without a
    // modal one.
    s.view->DeleteSelected(); // folder.jpg, now a folder: left alone
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/inside")).isDir());
    EXPECT_EQ(s.Shot().pixel(s.Centre(0)), kGreen);
    EXPECT_EQ(s.Framed(), std::vector<int>{0});

    // The Delete before moved gone.jpg up into cell 0 and selected it, so no click is needed.
    s.view->DeleteSelected(); // gone.jpg, already deleted elsewhere
    EXPECT_EQ(s.Shot().pixel(s.Centre(0)), kWhite);
    EXPECT_EQ(s.Framed(), std::vector<int>{});
}

TEST(CThumNailPane, APictureTheTrashCannotTakeStaysInTheStripAndTheUserIsTold)
{
    Strip s;
    const QString first = s.Take(QStringLiteral("kept-1.jpg"), kGreen);
    const QString second = s.Take(QStringLiteral("kept-2.jpg"), kBlue);
    BrokenTrash broken;
    // With a working trash the Delete would succeed and show nothing about failure, so the case
    // ends here if the trash could not be blocked.
    ASSERT_TRUE(broken.Made());

    QString told;
    // Armed before the Delete because the box runs its own event loop inside DeleteSelected. The
    // timer fires in that loop, copies the text and accepts the box, which lets the call return.
    QTimer::singleShot(0, [&told] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // The two texts are joined so that the file name may stand in either of them.
            told = box->text() + QLatin1Char('\n') + box->informativeText();
            box->accept();
        }
    });
    s.view->DeleteSelected(); // kept-2.jpg, on top and selected

    // The Delete at the end needs the trash back; what the failed one left behind is checked after
    // this.
    broken.Mend();
    EXPECT_TRUE(told.contains(QStringLiteral("kept-2.jpg"))) << told.toStdString();
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_EQ(s.Shot().pixel(s.Centre(0)), kBlue) << "the cell stays";
    EXPECT_EQ(s.Shot().pixel(s.Centre(1)), kGreen);
    EXPECT_EQ(s.Framed(), std::vector<int>{0}) << "and stays selected";

    // Once the trash works again the same Delete goes through.
    s.view->DeleteSelected();
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(s.Shot().pixel(s.Centre(0)), kGreen);
}

TEST(CThumNailPane, TheScrollBarMovesByLinesAndToWhereTheThumbIsDropped)
{
    Strip s(300);
    s.Take(QStringLiteral("1.jpg"), kGreen);
    s.Take(QStringLiteral("2.jpg"), kBlue);
    s.Take(QStringLiteral("3.jpg"), kOlive);
    QScrollBar *bar = s.view->ScrollBar(Qt::Vertical);
    ASSERT_FALSE(bar->isHidden());
    EXPECT_EQ(s.view->ScrollMax(Qt::Vertical), 144) << "3 x 148 - 300";

    struct Case
    {
        QAbstractSlider::SliderAction action;
        int expected;
    };
    const Case cases[] = {
        {QAbstractSlider::SliderSingleStepAdd, 10}, {QAbstractSlider::SliderPageStepAdd, 10},
        {QAbstractSlider::SliderToMaximum, 144},    {QAbstractSlider::SliderSingleStepAdd, 144},
        {QAbstractSlider::SliderSingleStepSub, 134}, {QAbstractSlider::SliderPageStepSub, 134},
        {QAbstractSlider::SliderToMinimum, 0},       {QAbstractSlider::SliderSingleStepSub, 0},
    };
    // The rows build on each other, each starting where the one before stopped: 0, 10, 10, 144,
    // 144, 134, 134, 0, 0. Page steps leave the position alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        bar->triggerAction(c.action);
        EXPECT_EQ(s.Pos(), c.expected);
        // A QScrollBar moves its own slider on a page step, so the thumb is checked too: it must
        // end up where the strip is.
        EXPECT_EQ(bar->sliderPosition(), c.expected);
    }

    // Imitates a drag: the slider is pressed, moved to 100 and released, and the strip has to
    // stand at the drop point afterwards.
    bar->setSliderDown(true);
    bar->setSliderPosition(100);
    bar->setSliderDown(false);
    EXPECT_EQ(s.Pos(), 100);
    QImage shot = s.Shot();
    EXPECT_EQ(shot.pixel(70, 20), kOlive) << "the first square, partly scrolled away";
    EXPECT_EQ(shot.pixel(70, 100), kBlue) << "the second square now starts at 58";
    EXPECT_EQ(shot.pixel(10, 58), kBlue) << "only the selected square is framed";

    s.Take(QStringLiteral("4.jpg"), kGreen);
    // Four cells need 592 pixels, less the 300 in view.
    EXPECT_EQ(s.view->ScrollMax(Qt::Vertical), 292);
    EXPECT_EQ(s.Pos(), 100) << "adding a cell sets only the range";

    // 592 pixels of cells fit into 700, so the range shrinks to 0 and the position has to come
    // back from 100 with it.
    s.pane->resize(200, 700);
    EXPECT_EQ(s.view->ScrollMax(Qt::Vertical), 0);
    EXPECT_EQ(s.Pos(), 0) << "the position stays within the shorter range";
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(s.Shot().pixel(s.Centre(0)), kGreen);
}

TEST(CThumNailPane, TheWheelScrollsTheStrip)
{
    // This application-wide setting otherwise comes from the desktop; the table counts on three
    // lines of 10 pixels per notch.
    QApplication::setWheelScrollLines(3);
    Strip s(300);
    s.Take(QStringLiteral("1.jpg"), kGreen);
    s.Take(QStringLiteral("2.jpg"), kBlue);
    s.Take(QStringLiteral("3.jpg"), kOlive);
    struct Case
    {
        const char *what;
        QPoint delta;
        int expected;
    };
    // Positions carry over from row to row. The tilt to the left goes from 0 to 10, one line and
    // not three. The long turn asks for ten notches, 300 pixels from position 10, and is cut at
    // 144.
    const Case cases[] = {
        {"a notch towards the user: three lines down", {0, -120}, 30},
        {"a third of a notch: one line", {0, -40}, 40},
        {"a notch away from the user: three lines up", {0, 120}, 10},
        {"a tilt to the right: a line up", {-120, 0}, 0},
        {"a tilt to the left: a line down", {120, 0}, 10},
        {"a long turn stops at the end", {0, -1200}, 144},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        s.Wheel(c.delta);
        EXPECT_EQ(s.Pos(), c.expected);
    }
    EXPECT_EQ(s.Shot().pixel(70, 20), kBlue) << "the picture follows: the second square starts at 14";
}

TEST(CThumNailPane, OnAnEnglishDesktopTheUserIsToldInEnglish)
{
    // Has to be in place before the Strip, which builds the view whose texts are checked.
    testsupport::EnglishInterface english;
    ASSERT_TRUE(english.Installed());
    Strip s;
    EXPECT_EQ(s.view->accessibleName(), QStringLiteral("Thumbnails"));
    EXPECT_EQ(s.view->accessibleDescription(), QStringLiteral("Pictures: 0"));
    const QString kept = s.Take(QStringLiteral("kept.jpg"), kGreen);
    // Taking a picture must refresh the description, both the count and the name of the selected
    // cell.
    EXPECT_EQ(s.view->accessibleDescription(), QStringLiteral("Pictures: 1, selected: kept.jpg"));
    BrokenTrash broken;
    ASSERT_TRUE(broken.Made());

    QString title, told;
    // Title and text are read while the box is open, since it is no longer the active modal widget
    // once DeleteSelected returns.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            told = box->text();
            box->accept();
        }
    });
    s.view->DeleteSelected();

    broken.Mend();
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(title, QStringLiteral("Cannot delete"));
    EXPECT_EQ(told, QStringLiteral("\"kept.jpg\" could not be moved to the trash and is still where it was."));
}
