/*
 * Sends synthetic pointer, hover and help events to small widgets and checks their state, their
 * pixels and the messages that reach the parent. A MessageRecorder is the parent window and keeps
 * the messages in arrival order, so the tests can count and index them. Events are delivered
 * synchronously, and the results are read straight after the event without running the event loop.
 * Widgets made with new belong to their parent widget and go with it. The last test checks the
 * plain text function that turns a label into a control's name.
 */
#include "MessageRecorder.h"
#include "platform/Messages.h"
#include "widgets/CDSButton.h"
#include "widgets/CDSTipCtrl.h"
#include "widgets/CQSeprator.h"
#include "widgets/CRichButton.h"
#include "widgets/CToolCellButton.h"
#include "widgets/DialogControls.h"
#include "widgets/WidgetColours.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// One colour per picture lets a single pixel tell which picture is shown. The default 25 by 16 is
// also the size the button tests expect the widget to take.
QImage Solid(QColor colour, int w = 25, int h = 16)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

void Enter(QWidget *w, QPoint at = {3, 3})
{
    // The local point is passed as the window position too, so for a child away from its window's
    // corner only the local and global points are meaningful.
    QEnterEvent event(at, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &event);
}

void Leave(QWidget *w)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

// A pointer move with no button held, delivered straight to the widget.
void Hover(QWidget *w, QPoint at)
{
    // The first NoButton says that no button caused the event, the second that none is held, which
    // is what separates hovering from dragging.
    QMouseEvent event(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The button is a child of the recorder, so destroying the fixture deletes it and tests must not
// delete it themselves.
struct ButtonFixture
{
    MessageRecorder parent;
    CDSButton *button;
    ButtonFixture()
    {
        parent.resize(200, 100);
        button = new CDSButton(&parent, 12347);
        // Only the corner is set here; the size has to come from SetPictures.
        button->move(40, 20);
        // The order is normal, hover, pressed, so blue at a pixel means the pressed picture.
        button->SetPictures(Solid(Qt::red), Solid(Qt::green), Solid(Qt::blue));
        parent.show();
    }
};

} // namespace

TEST(CDSButton, TakesTheNormalPictureSizeKeepingItsCorner)
{
    ButtonFixture f;
    EXPECT_EQ(f.button->geometry(), QRect(40, 20, 25, 16));
    // Two pictures are not enough: no resize, nothing drawn.
    MessageRecorder parent;
    // Declared after its parent, so it is destroyed first and detaches itself; the other way round
    // the parent would try to delete an object on the stack.
    CDSButton partial(&parent, 1);
    // 3 by 3 differs from the 25 by 16 pictures, so an unwanted resize would show.
    partial.resize(3, 3);
    partial.SetPictures(Solid(Qt::red), QImage(), Solid(Qt::blue));
    EXPECT_EQ(partial.size(), QSize(3, 3));
    EXPECT_TRUE(partial.CurrentPicture().isNull());
}

TEST(CDSButton, ClickInsideSendsExactlyOneMessageWithItsId)
{
    ButtonFixture f;
    Enter(f.button);
    EXPECT_EQ(f.button->State(), CDSButton::kHover);
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.button->State(), CDSButton::kPressed);
    EXPECT_EQ(f.button->CurrentPicture().pixel(0, 0), qRgb(0, 0, 255));
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(6, 6));
    // Counting all messages, not just clicks, also catches a stray message of another kind. The
    // assertion stops the test before an empty list is indexed.
    ASSERT_EQ(f.parent.messages.size(), 1u);
    EXPECT_EQ(f.parent.messages[0].id, msg::kButtonClicked);
    EXPECT_EQ(f.parent.messages[0].wparam, 12347);
    // The pointer is still inside at (6, 6), yet the state returns to normal and not to hover,
    // unlike CToolCellButton below.
    EXPECT_EQ(f.button->State(), CDSButton::kNormal);
}

TEST(CDSButton, PressDraggedOutSendsNothing)
{
    struct Case
    {
        const char *name;
        std::vector<QPoint> path; // moves with the button held, then release at the last
    };
    // The button is 25 by 16, so (40, 5) and (30, 30) lie outside. The second path ends inside at
    // (5, 5): having left once cancels the press for good, and coming back does not revive it.
    const Case cases[] = {
        {"released outside", {QPoint(40, 5)}},
        {"out and back in", {QPoint(40, 5), QPoint(30, 30), QPoint(5, 5)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each path keeps the state and the message count of one case out of
        // the next.
        ButtonFixture f;
        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
        for (const QPoint &p : c.path)
            QTest::mouseMove(f.button, p);
        QTest::mouseRelease(f.button, Qt::LeftButton, {}, c.path.back());
        EXPECT_EQ(f.parent.Count(msg::kButtonClicked), 0);
        EXPECT_EQ(f.button->State(), CDSButton::kNormal);
    }
}

TEST(CDSButton, LeavingResetsTheStateAndOtherButtonsDoNothing)
{
    ButtonFixture f;
    Enter(f.button);
    Leave(f.button);
    EXPECT_EQ(f.button->State(), CDSButton::kNormal);
    QTest::mouseClick(f.button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.parent.messages.size(), 0u);
}

TEST(CDSButton, DisabledShowsItsNormalPictureInGreyAndSendsNothing)
{
    ButtonFixture f;
    QImage normal(25, 16, QImage::Format_ARGB32);
    normal.fill(Qt::transparent);
    // One opaque coloured pixel among transparent ones lets the test check the grey conversion and
    // the kept transparency on the same picture.
    normal.setPixel(1, 1, qRgba(200, 40, 40, 255));
    f.button->SetPictures(normal, Solid(Qt::green), Solid(Qt::blue));
    f.button->setEnabled(false);
    const QImage shown = f.button->CurrentPicture();
    const QRgb p = shown.pixel(1, 1);
    EXPECT_EQ(qRed(p), qGreen(p));
    EXPECT_EQ(qGreen(p), qBlue(p));
    // qGray weighs the channels 11, 16 and 5 out of 32, so the expected grey is (200*11 + 40*16 +
    // 40*5) / 32 = 95.
    EXPECT_EQ(qGray(p), qGray(qRgb(200, 40, 40)));
    EXPECT_EQ(qAlpha(shown.pixel(5, 5)), 0) << "transparent parts stay transparent";
    // And the window shows it so.
    const QImage grabbed = f.button->grab().toImage();
    const QRgb g = grabbed.pixel(1, 1);
    // The source pixel has red 200 and blue 40, so comparing these two channels is enough to tell
    // that the coloured picture was not painted.
    EXPECT_EQ(qRed(g), qBlue(g));
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.parent.messages.size(), 0u);
}

TEST(CRichButton, DarkFrameOnlyWhileHeld)
{
    MessageRecorder parent;
    parent.resize(200, 100);
    auto *button = new CRichButton(QStringLiteral("默认值"), &parent);
    button->setGeometry(10, 10, 80, 24);
    button->SetColours(QColor(230, 230, 255), QColor(115, 115, 127));
    parent.show();
    // The expected frame is the inverse of the normal colour: 255-230, 255-230, 255-255 gives 25,
    // 25, 0.
    EXPECT_EQ(button->FrameColour(), QColor(25, 25, 0));

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 12));
    QImage held = button->grab().toImage();
    EXPECT_EQ(held.pixel(0, 0), qRgb(25, 25, 0));
    // The button is 80 by 24, so this is its last pixel. With (0, 0) it shows that the frame
    // reaches opposite corners, while (2, 2) must already be inside it.
    EXPECT_EQ(held.pixel(79, 23), qRgb(25, 25, 0));
    EXPECT_EQ(held.pixel(2, 2), qRgb(115, 115, 127));

    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(40, 12));
    QImage released = button->grab().toImage();
    EXPECT_EQ(released.pixel(0, 0), qRgb(230, 230, 255));
    EXPECT_EQ(released.pixel(2, 2), qRgb(230, 230, 255));
}

TEST(CRichButton, ColoursAreBlackUntilSet)
{
    CRichButton button;
    EXPECT_EQ(button.NormalColour(), QColor(Qt::black));
    EXPECT_EQ(button.PressedColour(), QColor(Qt::black));
}

TEST(CToolCellButton, StatesAndTheReleaseMessage)
{
    MessageRecorder parent;
    parent.resize(200, 100);
    auto *cell = new CToolCellButton(&parent);
    cell->setGeometry(10, 10, 48, 48);
    cell->SetPictures(Solid(Qt::red, 48, 48), Solid(Qt::green, 48, 48), Solid(Qt::blue, 48, 48));
    parent.show();

    EXPECT_EQ(cell->State(), CToolCellButton::kNormal);
    // A plain move is enough to start hovering; no enter event is sent.
    Hover(cell, QPoint(5, 5));
    EXPECT_EQ(cell->State(), CToolCellButton::kHover);
    QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(cell->State(), CToolCellButton::kPressed);
    Leave(cell);
    EXPECT_EQ(cell->State(), CToolCellButton::kPressed) << "leaving does not end a press";
    QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_EQ(parent.Count(msg::kToolCellReleased), 1);
    // The message carries the widget's address instead of a number, so the parent can tell which
    // cell was released.
    EXPECT_EQ(parent.messages[0].wparam, reinterpret_cast<intptr_t>(cell));
    EXPECT_EQ(parent.messages[0].lparam, 0);
    // Released inside, the cell goes back to hover, and it takes a leave event to make it normal.
    EXPECT_EQ(cell->State(), CToolCellButton::kHover);
    Leave(cell);
    EXPECT_EQ(cell->State(), CToolCellButton::kNormal);

    QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(cell, QPoint(80, 5));
    QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(80, 5));
    // The count includes the first release, so 1 means that this second one added nothing.
    EXPECT_EQ(parent.Count(msg::kToolCellReleased), 1) << "released outside: no message";
    EXPECT_EQ(cell->State(), CToolCellButton::kNormal);
}

TEST(CToolCellButton, DrawsTheStatePictureBlendedOverTheParent)
{
    MessageRecorder parent;
    parent.resize(100, 100);
    parent.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    parent.setPalette(palette);
    auto *cell = new CToolCellButton(&parent);
    cell->setGeometry(0, 0, 20, 20);
    QImage half(20, 20, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 20; ++y)
            half.setPixel(x, y, qRgba(255, 0, 0, 255));
    // The same picture for all three states makes the result independent of where the pointer
    // happens to be.
    cell->SetPictures(half, half, half);
    parent.show();
    // The parent is grabbed, not the cell, because the blending with the parent's white background
    // is what is checked.
    const QImage shown = parent.grab(QRect(0, 0, 20, 20)).toImage();
    EXPECT_EQ(shown.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(15, 2), qRgb(255, 255, 255)) << "the parent shows through";
}

TEST(CQSeprator, SendsThePointerRowMinusThePressRowWhileDragging)
{
    MessageRecorder parent;
    parent.resize(200, 200);
    auto *bar = new CQSeprator(&parent);
    bar->setGeometry(0, 100, 200, 6);
    parent.show();

    Hover(bar, QPoint(10, 3));
    EXPECT_EQ(parent.messages.size(), 0u) << "moves without the button send nothing";
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 3));
    // With the press at row 3 these give 0, 7, -7, 0 and 57. A zero offset is sent too, and -4 and
    // 60 lie outside the 6 pixel bar, so the drag goes on beyond its edges. The recorder does not
    // move the bar, so the rows keep the same origin.
    const int rows[] = {3, 10, -4, 3, 60};
    for (int row : rows)
        QTest::mouseMove(bar, QPoint(10, row));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(10, 60));
    Hover(bar, QPoint(10, 20));
    // Five moves, five messages: the press, the release and the later hover add none.
    ASSERT_EQ(parent.messages.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parent.messages[i].id, msg::kSeparatorMoved);
        EXPECT_EQ(static_cast<int>(parent.messages[i].wparam), rows[i] - 3);
    }
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(bar->cursor().shape(), Qt::SizeVerCursor);
}

TEST(CQSeprator, PaintsTheLightToDarkGradient)
{
    MessageRecorder parent;
    parent.resize(100, 100);
    auto *bar = new CQSeprator(&parent);
    bar->setGeometry(0, 0, 100, 10);
    const QImage image = bar->grab().toImage();
    EXPECT_EQ(image.pixel(50, 0), qRgb(180, 220, 255));
    EXPECT_NE(image.pixel(50, 9), image.pixel(50, 0));
    EXPECT_LT(qRed(image.pixel(50, 9)), 120);
}

TEST(CDSTipCtrl, RegisteredToolsShowTheirTextAndDeadToolsAreForgotten)
{
    MessageRecorder parent;
    parent.resize(100, 100);
    CDSTipCtrl tips;
    auto *tool = new QWidget(&parent);
    tool->setGeometry(0, 0, 40, 40);
    auto *other = new QWidget(&parent);
    parent.show();
    tips.AddTool(tool, QStringLiteral("拍照"));
    tips.AddTool(tool, QStringLiteral("打开"));
    // A null tool must be passed over without disturbing the entry already there.
    tips.AddTool(nullptr, QStringLiteral("none"));
    EXPECT_EQ(tips.ToolText(tool), QStringLiteral("打开"));
    EXPECT_TRUE(tips.ToolText(other).isEmpty());

    // Sending the help event directly shows the tip at once, without waiting for the hover delay.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), tool->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(tool, &help);
    EXPECT_TRUE(help.isAccepted());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("打开"));
    // The tip is global to the application, so it is hidden before it can reach into a later test.
    QToolTip::hideText();

    delete tool;
    // The old pointer serves as a key here. A new widget may get the same address, and an entry
    // left behind would lend it this text.
    EXPECT_TRUE(tips.ToolText(tool).isEmpty());
}

// A label names the control beside it: Chinese characters spread apart by spaces close up,
// the words of an English label keep theirs.
TEST(DialogControls, LabelTextAsAControlsName)
{
    // A line break counts as a space: it vanishes between Chinese characters and becomes one space
    // between English words, while spaces at the ends are dropped. The last row keeps its space
    // because one neighbour is Latin.
    const struct
    {
        QString label, name;
    } rows[] = {
        {QStringLiteral("姓  名"), QStringLiteral("姓名")},
        {QStringLiteral("出生\n日期"), QStringLiteral("出生日期")},
        {QStringLiteral("Date of birth"), QStringLiteral("Date of birth")},
        {QStringLiteral("  White\nbalance "), QStringLiteral("White balance")},
        {QStringLiteral("公民身份 ID"), QStringLiteral("公民身份 ID")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label.toStdString());
        EXPECT_EQ(AccessibleLabelText(row.label), row.name);
    }
}
