#include "ViewerTestSupport.h"
#include "common/TestSupport.h"
#include "viewer/PreviewGeometry.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using preview::Box;
using namespace viewertest;

namespace {

// Writes the picture as a PNG (no compression artefacts) and shows it in the pane.
void ShowQuarters(Pane &p, int width, int height)
{
    const QString path =
        testsupport::MakeTempFolder(QStringLiteral("view")) + QStringLiteral("/q%1x%2.png").arg(width).arg(height);
    ASSERT_TRUE(Quarters(width, height).Save(path, core::ImageType::Png));
    ShowLoaded(*p.pane, path);
}

bool BarShown(CSimpleView *view, Qt::Orientation orientation)
{
    return !view->ScrollBar(orientation)->isHidden();
}

} // namespace

TEST(CSimpleView, ThePictureIsFittedAndCentred)
{
    const struct
    {
        int width, height;
        QRect fitted;
    } rows[] = {
        {400, 300, Box(133, 0, 666, 400)}, // relatively taller than the 800 x 400 view
        {300, 100, Box(0, 67, 800, 333)},  // relatively wider
        {100, 400, Box(350, 0, 450, 400)},
    };
    Pane p;
    ASSERT_NE(p.preview, nullptr);
    EXPECT_EQ(p.preview->Caption(), QStringLiteral("预览"));
    EXPECT_EQ(p.preview->accessibleName(), QStringLiteral("预览"));
    EXPECT_EQ(p.preview->ClientRect().size(), QSize(800, 400));
    EXPECT_EQ(PaintedBox(Shown(p.preview)), QRect()) << "white before the first picture";
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height);
        ShowQuarters(p, row.width, row.height);
        const QImage shown = Shown(p.preview);
        EXPECT_EQ(PaintedBox(shown), row.fitted);
        EXPECT_EQ(shown.pixel(row.fitted.left() + 1, row.fitted.top() + 1), kTopLeft);
        EXPECT_EQ(shown.pixel(row.fitted.right() - 1, row.fitted.bottom() - 1), kBottomRight);
        EXPECT_FALSE(BarShown(p.preview, Qt::Horizontal));
        EXPECT_FALSE(BarShown(p.preview, Qt::Vertical));
    }
}

TEST(CSimpleView, WheelZoomsInStepsUpToItsLimits)
{
    Pane p;
    ShowQuarters(p, 400, 300);
    // One step in: 580 x 436, taller than the view. The vertical bar appears with its
    // thumb in the middle, and the picture is centred beside it.
    Wheel(p.preview, 120);
    EXPECT_TRUE(BarShown(p.preview, Qt::Vertical));
    EXPECT_FALSE(BarShown(p.preview, Qt::Horizontal));
    EXPECT_EQ(p.preview->ScrollMax(Qt::Vertical), 36);
    EXPECT_EQ(p.preview->ScrollPos(Qt::Vertical), 18);
    const int bar = p.preview->ScrollBar(Qt::Vertical)->sizeHint().width();
    const int left = (800 - bar - 580) / 2;
    EXPECT_EQ(PaintedBox(Shown(p.preview)), QRect(left, 0, 580, 400));

    // Ten steps from the fitted size: 1.09^10 = 2.367 times, both bars.
    for (int i = 0; i < 9; ++i)
        Wheel(p.preview, 120);
    EXPECT_TRUE(BarShown(p.preview, Qt::Horizontal));
    const preview::ZoomLayout ten =
        preview::ZoomedLayout(Box(133, 0, 666, 400), 110, QSize(800, 400), QSize(bar, bar));
    EXPECT_EQ(p.preview->ScrollMax(Qt::Horizontal), ten.hExtent);
    EXPECT_EQ(p.preview->ScrollMax(Qt::Vertical), ten.vExtent);
    EXPECT_NEAR(ten.display.width(), 533 * 2.367, 2.0);
    // The ranges reach the picture's far edges in the client that the bars leave.
    EXPECT_EQ(ten.hExtent, ten.display.width() - p.preview->ClientRect().width());
    EXPECT_EQ(ten.vExtent, ten.display.height() - p.preview->ClientRect().height());

    // Up to index 200 and past it: the steps beyond change nothing.
    for (int i = 0; i < 90; ++i)
        Wheel(p.preview, 120);
    const QImage atTop = Shown(p.preview);
    const int hMax = p.preview->ScrollMax(Qt::Horizontal);
    EXPECT_GT(hMax, 2'000'000) << "533 pixels times 5529";
    for (int i = 0; i < 5; ++i)
        Wheel(p.preview, 120);
    EXPECT_EQ(p.preview->ScrollMax(Qt::Horizontal), hMax);
    EXPECT_EQ(Shown(p.preview), atTop);
    // The middle of the picture at 5529 times: the four quarters meet in the view.
    EXPECT_EQ(atTop.pixel(10, 10), kTopLeft);
    EXPECT_EQ(atTop.pixel(atTop.width() - 10, atTop.height() - 10), kBottomRight);

    // All the way down to index 0 and past it: the picture shrinks to nothing.
    for (int i = 0; i < 205; ++i)
        Wheel(p.preview, -120);
    EXPECT_EQ(PaintedBox(Shown(p.preview)), QRect());
    EXPECT_FALSE(BarShown(p.preview, Qt::Horizontal));
    EXPECT_FALSE(BarShown(p.preview, Qt::Vertical));
    // One step back in from index 0 is index 1: still far too small to see.
    Wheel(p.preview, 120);
    EXPECT_EQ(PaintedBox(Shown(p.preview)), QRect());
}

TEST(CSimpleView, ScrollBarsAndDraggingPanWithinTheRanges)
{
    Pane p;
    ShowQuarters(p, 400, 300);
    for (int i = 0; i < 10; ++i)
        Wheel(p.preview, 120);
    const int vMax = p.preview->ScrollMax(Qt::Vertical);
    const int hMax = p.preview->ScrollMax(Qt::Horizontal);
    ASSERT_GT(vMax, 100);
    ASSERT_GT(hMax, 100);
    // The middle of the picture (where its quarters meet) is in the middle of the view.
    auto meeting = [&p] {
        const QImage shown = Shown(p.preview);
        for (int x = 1; x < shown.width(); ++x)
            if (shown.pixel(x - 1, 5) == kTopLeft && shown.pixel(x, 5) == kTopRight)
                for (int y = 1; y < shown.height(); ++y)
                    if (shown.pixel(x - 1, y - 1) == kTopLeft && shown.pixel(x - 1, y) == kBottomLeft)
                        return QPoint(x, y);
        return QPoint(-1, -1);
    };
    const QPoint centred = meeting();
    ASSERT_NE(centred, QPoint(-1, -1));

    // Dragging down and to the right by (30, 20) moves the picture with the mouse.
    QTest::mousePress(p.preview, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(p.preview, QPoint(330, 220));
    QTest::mouseRelease(p.preview, Qt::LeftButton, {}, QPoint(330, 220));
    EXPECT_EQ(p.preview->ScrollPos(Qt::Vertical), vMax / 2 - 20);
    EXPECT_EQ(p.preview->ScrollPos(Qt::Horizontal), hMax / 2 - 30);
    EXPECT_EQ(meeting(), centred + QPoint(30, 20));
    EXPECT_TRUE(p.preview->hasFocus()) << "the click gives the view the wheel";
    // A drag far past the range stops at its end; a move without the button pans
    // nothing.
    QTest::mousePress(p.preview, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(p.preview, QPoint(790, 390));
    QTest::mouseRelease(p.preview, Qt::LeftButton, {}, QPoint(790, 390));
    EXPECT_EQ(p.preview->ScrollPos(Qt::Vertical), 0);
    EXPECT_EQ(p.preview->ScrollPos(Qt::Horizontal), 0);
    QTest::mouseMove(p.preview, QPoint(100, 100));
    EXPECT_EQ(p.preview->ScrollPos(Qt::Vertical), 0);

    // The scroll bars: a line is 10 pixels, a page does not move, the ends go to the ends.
    QScrollBar *vertical = p.preview->ScrollBar(Qt::Vertical);
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(p.preview->ScrollPos(Qt::Vertical), 10);
    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
    vertical->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(p.preview->ScrollPos(Qt::Vertical), 10);
    vertical->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(p.preview->ScrollPos(Qt::Vertical), vMax);
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(p.preview->ScrollPos(Qt::Vertical), vMax);
    const QImage atBottom = Shown(p.preview);
    // At the end of the range the picture's bottom edge is the client's last row:
    // the bars hide none of it.
    EXPECT_NE(atBottom.pixel(atBottom.width() / 2, atBottom.height() - 1), qRgb(255, 255, 255));
    p.preview->ScrollBar(Qt::Horizontal)->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(p.preview->ScrollPos(Qt::Horizontal), 0);

    // One wheel step centres the zoomed picture again, whatever the pan.
    Wheel(p.preview, 120);
    EXPECT_EQ(p.preview->ScrollPos(Qt::Vertical), p.preview->ScrollMax(Qt::Vertical) / 2);
    EXPECT_EQ(p.preview->ScrollPos(Qt::Horizontal), p.preview->ScrollMax(Qt::Horizontal) / 2);
}

TEST(CSimpleView, QuarterTurnsOfItsOwnCopyAreFitted)
{
    Pane p;
    ShowQuarters(p, 400, 200);
    // Zoomed first: a turn fits again.
    Wheel(p.preview, 120);
    Wheel(p.preview, 120);
    p.pane->RotatePictureRight();
    // 200 x 400 now; its left column (top-left red over bottom-left blue) is its top row,
    // read from the right.
    QImage shown = Shown(p.preview);
    EXPECT_EQ(PaintedBox(shown), Box(300, 0, 500, 400));
    EXPECT_EQ(shown.pixel(302, 2), kBottomLeft);
    EXPECT_EQ(shown.pixel(497, 2), kTopLeft);
    EXPECT_FALSE(BarShown(p.preview, Qt::Vertical));

    // Right once more, then another tab and back: upside down and fitted.
    p.pane->RotatePictureRight();
    p.ClickTab(1);
    EXPECT_TRUE(p.preview->geometry().isEmpty());
    p.ClickTab(0);
    shown = Shown(p.preview);
    EXPECT_EQ(PaintedBox(shown), Box(0, 0, 800, 400));
    EXPECT_EQ(shown.pixel(2, 2), kBottomRight);
    EXPECT_EQ(shown.pixel(797, 397), kTopLeft);

    // Left twice: as it was. The file itself was never touched.
    p.pane->RotatePictureLeft();
    p.pane->RotatePictureLeft();
    shown = Shown(p.preview);
    EXPECT_EQ(shown.pixel(2, 2), kTopLeft);
    EXPECT_EQ(shown.pixel(797, 397), kBottomRight);
}

TEST(CSimpleView, TurnsWhileAnotherTabIsShownFitWhenThePreviewReturns)
{
    Pane p;
    ShowQuarters(p, 400, 200);
    p.ClickTab(1);
    p.pane->RotatePictureLeft(); // fitted to an empty page meanwhile
    p.ClickTab(0);
    const QImage shown = Shown(p.preview);
    EXPECT_EQ(PaintedBox(shown), Box(300, 0, 500, 400));
    EXPECT_EQ(shown.pixel(302, 2), kTopRight);
}

TEST(CSimpleView, AResizedViewKeepsThePicturesPixelSizeUntilTheNextFit)
{
    // The view on its own: a resize only repaints.
    QWidget parent;
    parent.resize(900, 500);
    auto *view = new CSimpleView;
    ASSERT_TRUE(view->Create(QString(), &parent, 7, CCommonWnd::kVisible | CCommonWnd::kHScroll | CCommonWnd::kVScroll));
    view->setGeometry(0, 0, 800, 400);
    parent.show();
    view->SetPicture(Quarters(400, 300));
    EXPECT_EQ(PaintedBox(Shown(view)), Box(133, 0, 666, 400));
    view->resize(600, 300);
    EXPECT_EQ(PaintedBox(Shown(view)), Box(133, 0, 600, 300)) << "the same place, clipped";
    view->FitPicture();
    EXPECT_EQ(PaintedBox(Shown(view)), Box(100, 0, 500, 300));

    // In the pane: the page follows the pane's size, the picture keeps its size and
    // place until its tab is chosen again.
    Pane p;
    ShowQuarters(p, 400, 300);
    p.pane->resize(600, 330);
    EXPECT_EQ(p.preview->geometry(), QRect(0, 30, 600, 300));
    EXPECT_EQ(PaintedBox(Shown(p.preview)), Box(133, 0, 600, 300));
    p.ClickTab(0);
    EXPECT_EQ(PaintedBox(Shown(p.preview)), Box(100, 0, 500, 300));
    // Larger again: the zoom the user chose survives the resize.
    Wheel(p.preview, 120);
    const int vMax = p.preview->ScrollMax(Qt::Vertical);
    p.pane->resize(800, 430);
    EXPECT_EQ(p.preview->ScrollMax(Qt::Vertical), vMax);
}

TEST(CSimpleView, APictureThatDidNotLoadLeavesTheViewWhite)
{
    Pane p;
    ShowQuarters(p, 400, 300);
    ASSERT_NE(PaintedBox(Shown(p.preview)), QRect());
    p.preview->SetPicture(imagekit::Picture());
    EXPECT_FALSE(p.preview->HasPicture());
    EXPECT_EQ(PaintedBox(Shown(p.preview)), QRect());
    // Without a picture, the wheel, a turn and a fit do nothing.
    Wheel(p.preview, 120);
    p.pane->RotatePictureRight();
    p.preview->FitPicture();
    EXPECT_EQ(PaintedBox(Shown(p.preview)), QRect());
    EXPECT_FALSE(BarShown(p.preview, Qt::Vertical));
}
