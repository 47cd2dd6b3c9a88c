/*
 * Checks how the explorer view divides its area between the file list, the separator bar and the
 * property pane. Each test builds its own shown View of 800 by 600, changes it by a simulated
 * drag, a resize or the expand toggle, and reads the resulting geometry. The last test counts
 * painted rows of the preview instead, since a pane of the right size can still hold a badly
 * scaled picture. The expected numbers rest on a separator 6 pixels high and a pane that starts
 * 160 high.
 */
#include "explorer/CExplorerListView.h"
#include "explorer/CQExplorerView.h"
#include "platform/DialogTemplate.h"
#include "imagekit/Picture.h"
#include "viewer/CQPicProperty.h"
#include "viewer/CSimpleView.h"
#include "widgets/CQSeprator.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct View
{
    QWidget window;
    // Must stay below window: members are built in the order they are declared, and the view needs
    // a finished parent.
    CQExplorerView *view = new CQExplorerView(&window);

    View()
    {
        window.resize(800, 600);
        view->setGeometry(0, 0, 800, 600);
        window.show();
    }
    QWidget *List() const { return platform::DlgItem(view, CExplorerListView::kControlId); }
    QWidget *Separator() const { return platform::DlgItem(view, CQExplorerView::kSeparatorId); }
    QWidget *Pane() const { return platform::DlgItem(view, CQExplorerView::kPropertyPaneId); }
    // Drags the separator by the user's mouse: press in it, move by dy, release.
    void Drag(int dy)
    {
        QWidget *bar = Separator();
        // The bar is 6 pixels high, so y = 3 presses in its middle; x only has to lie within its
        // width.
        const QPoint press(100, 3);
        QTest::mousePress(bar, Qt::LeftButton, {}, press);
        // A move changes no button but still reports the left one as held, hence NoButton followed
        // by LeftButton. The screen position is worked out before the event is sent, while the bar
        // is still where it was pressed.
        QMouseEvent move(QEvent::MouseMove, QPointF(press + QPoint(0, dy)), bar->mapToGlobal(QPointF(press + QPoint(0, dy))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, press + QPoint(0, dy));
    }
};

TEST(CQExplorerView, ListSeparatorAndPropertyPaneStackUp)
{
    View v;
    ASSERT_NE(v.List(), nullptr);
    ASSERT_NE(qobject_cast<CQSeprator *>(v.Separator()), nullptr);
    ASSERT_NE(qobject_cast<CQPicProperty *>(v.Pane()), nullptr);
    EXPECT_EQ(v.view->PropertyPane(), v.Pane());
    // 600 less 160 for the pane and 6 for the separator leaves 434 for the list.
    EXPECT_EQ(v.List()->geometry(), QRect(0, 0, 800, 434));
    EXPECT_EQ(v.Separator()->geometry(), QRect(0, 434, 800, 6));
    EXPECT_EQ(v.Pane()->geometry(), QRect(0, 440, 800, 160));
    EXPECT_TRUE(v.Pane()->isVisible());
    EXPECT_FALSE(v.Separator()->accessibleName().isEmpty());

    // A taller view gives the list the room.
    v.view->resize(800, 700);
    EXPECT_EQ(v.List()->geometry(), QRect(0, 0, 800, 534));
    EXPECT_EQ(v.Pane()->geometry(), QRect(0, 540, 800, 160));
}

TEST(CQExplorerView, TheSeparatorMovesWithinItsLimits)
{
    View v;
    // The rows build on each other, because all drags act on one view: 160 - 50 = 110, then 110 +
    // 30 = 140. The last row shows that the pane can leave its lower limit again, 6 + 1 = 7.
    const struct
    {
        int dy;
        int pane;
    } drags[] = {
        {50, 110},    // 50 down: the pane shrinks from 160 to 110
        {-30, 140},
        {-5000, 594}, // above the top: at most ch - 6
        {5000, 6},    // below the bottom: at least 6
        {-1, 7},
    };
    for (const auto &drag : drags) {
        SCOPED_TRACE(drag.dy);
        v.Drag(drag.dy);
        EXPECT_EQ(v.Pane()->height(), drag.pane);
        EXPECT_EQ(v.Pane()->y(), 600 - drag.pane);
        EXPECT_EQ(v.Separator()->geometry(), QRect(0, 600 - drag.pane - 6, 800, 6));
        EXPECT_EQ(v.List()->height(), 600 - drag.pane - 6);
    }
}

TEST(CQExplorerView, TheWorkspaceToggleHidesTheListAndBringsBackTheNormalHeight)
{
    View v;
    // Leaves the pane at 160 - 100 = 60, so that going back to the normal height can be told from
    // going back to the dragged one.
    v.Drag(100);
    ASSERT_EQ(v.Pane()->height(), 60);
    v.view->SetPropertyPaneExpanded(true);
    EXPECT_EQ(v.List()->height(), 0);
    EXPECT_EQ(v.Separator()->y(), 0);
    EXPECT_EQ(v.Pane()->geometry(), QRect(0, 6, 800, 594));
    // Expanded, the pane follows the view's size.
    v.view->resize(800, 500);
    EXPECT_EQ(v.Pane()->geometry(), QRect(0, 6, 800, 494));

    v.view->SetPropertyPaneExpanded(false);
    // The view is 500 high by now: the pane starts at 500 - 160 = 340, and the list ends 6 above
    // that, at 334.
    EXPECT_EQ(v.Pane()->geometry(), QRect(0, 340, 800, 160)) << "whatever was dragged before";
    EXPECT_EQ(v.List()->height(), 334);
}

TEST(CQExplorerView, TheWorkspaceToggleRefitsThePreviewAtOnceBothWays)
{
    View v;
    auto *preview = platform::DlgItemAs<CSimpleView>(v.view->PropertyPane(), CTabManager::kFirstPageId);
    ASSERT_NE(preview, nullptr);
    // A square in a pane much wider than high is limited by the height, so the number of painted
    // rows follows the pane's height.
    QImage square(300, 300, QImage::Format_RGB888);
    square.fill(QColor(200, 40, 40));
    preview->SetPicture(imagekit::Picture(square));
    QApplication::processEvents();
    // Counts the rows whose pixel in the middle column has the fill's red value of 200. No events
    // are processed here, so after a toggle the count shows what the toggle itself has done.
    const auto paintedHeight = [&] {
        const QImage shown = preview->grab().toImage().copy(preview->ClientRect());
        int rows = 0;
        for (int y = 0; y < shown.height(); ++y)
            rows += QColor(shown.pixel(shown.width() / 2, y)).red() == 200;
        return rows;
    };
    const int normal = paintedHeight();
    // Without a picture on screen the count would be 0, and the comparisons below would mean
    // little.
    ASSERT_GT(normal, 40);

    // Grown: the picture fills the taller pane at once, without another tab click.
    v.view->SetPropertyPaneExpanded(true);
    const int expanded = paintedHeight();
    EXPECT_GT(expanded, normal * 2);
    EXPECT_EQ(expanded, preview->ClientRect().height());
    // Shrunk again: the whole picture fits the small pane, not a zoomed piece of it.
    v.view->SetPropertyPaneExpanded(false);
    EXPECT_EQ(paintedHeight(), normal);
}

} // namespace
