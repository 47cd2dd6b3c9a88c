/*
 * Checks the title bar, the framed dialog around it and the shadow behind it. A click on a bar
 * button reaches the bar as a message, the bar turns it into an action request to its window, and
 * the dialog carries the action out. Bar tests put a recorder in place of the window to see the
 * raw requests, while dialog tests look at the resulting geometry and state. Some requests arrive
 * through the event queue, so those tests run Flush or WaitFor before they look. The expected
 * geometry builds on a border of 1 pixel and a bar of 32 rows.
 */
#include "MessageRecorder.h"
#include "common/TestSupport.h"
#include "platform/Messages.h"
#include "widgets/CDSButton.h"
#include "widgets/CQDiaglog.h"
#include "widgets/CWindowShadow.h"
#include "widgets/CXWinBar.h"
#include "widgets/FontSubstitutes.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The second pass picks up events that handlers posted during the first, such as a request that
// follows from a button's message.
void Flush()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Turns the visible buttons into one string, such as "close restore minimise", so a case can be
// compared in a single expectation. It asks isHidden, which tells whether the button itself was
// hidden, even when its window is not on screen.
QString Visible(const CXWinBar &bar)
{
    // Right to left, the way the bar lays them out.
    QString shown;
    const std::pair<int, const char *> order[] = {{CXWinBar::kCloseId, "close "},
                                                  {CXWinBar::kRestoreId, "restore "},
                                                  {CXWinBar::kMaximiseId, "maximise "},
                                                  {CXWinBar::kMinimiseId, "minimise "}};
    for (const auto &[id, name] : order)
        if (!bar.Button(id)->isHidden())
            shown += QLatin1String(name);
    return shown.trimmed();
}

// Keeps the arrival order and skips messages with other ids, so tests can compare the list of
// actions alone.
std::vector<intptr_t> Requests(const MessageRecorder &recorder)
{
    std::vector<intptr_t> requests;
    for (const platform::Message &m : recorder.messages)
        if (m.id == msg::kWinBarAction)
            requests.push_back(m.wparam);
    return requests;
}

// The bar is a child of the recorder and is deleted with it.
struct BarFixture
{
    MessageRecorder window;
    int flags;
    CXWinBar *bar;
    explicit BarFixture(int barFlags) : flags(barFlags)
    {
        window.resize(420, 300);
        bar = new CXWinBar(flags, &window);
        // 400 wide, and the slot positions expected below are counted from that width.
        bar->setGeometry(1, 1, 400, 32);
        window.show();
    }
};

// A framed dialog that stores its values when it ends with OK, as the options dialog does.
class StoringDialog : public CQDiaglog
{
public:
    using CQDiaglog::CQDiaglog;
    // Counts before handing on to the base class, which ends the dialog, so a close that confirms
    // twice shows up as 2.
    void accept() override
    {
        ++stored;
        CQDiaglog::accept();
    }
    int stored = 0;
};

// Assumes that the dialogs open on the primary screen, whose origin need not be (0, 0).
QRect WorkArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(CXWinBar, ButtonsSitInFixedSlotsFromTheRight)
{
    // -1 has all bits set, so it switches on each of the flags.
    BarFixture f(-1);
    // 374 + 21 = 395 leaves 5 pixels to the right edge. Going left, maximise ends at 347 + 25 =
    // 372 and minimise at 320 + 25 = 345, each 2 pixels before its neighbour.
    EXPECT_EQ(f.bar->Button(CXWinBar::kCloseId)->geometry(), QRect(374, 5, 21, 16));
    EXPECT_EQ(f.bar->Button(CXWinBar::kMaximiseId)->geometry(), QRect(347, 5, 25, 16));
    // Restore shares the slot of maximise, which works because the bar shows one or the other.
    EXPECT_EQ(f.bar->Button(CXWinBar::kRestoreId)->geometry(), QRect(347, 5, 25, 16));
    EXPECT_EQ(f.bar->Button(CXWinBar::kMinimiseId)->geometry(), QRect(320, 5, 25, 16));
    // 100 pixels narrower, so the buttons move left by 100: 374 becomes 274 and 320 becomes 220.
    f.bar->resize(300, 32);
    EXPECT_EQ(f.bar->Button(CXWinBar::kCloseId)->geometry(), QRect(274, 5, 21, 16));
    EXPECT_EQ(f.bar->Button(CXWinBar::kMinimiseId)->geometry(), QRect(220, 5, 25, 16));
    // Without maximise the minimise button keeps its slot, left of an empty one.
    BarFixture g(CXWinBar::kFlagHasBar | CXWinBar::kFlagMinimise);
    EXPECT_EQ(g.bar->Button(CXWinBar::kMinimiseId)->geometry(), QRect(320, 5, 25, 16));
}

TEST(CXWinBar, PictureButtonsAreNamedWithMatchingTips)
{
    BarFixture f(-1);
    // Restore is hidden at this point, yet it must already have its name and tip.
    const std::pair<int, const char *> names[] = {{CXWinBar::kMinimiseId, "最小化"},
                                                  {CXWinBar::kMaximiseId, "最大化"},
                                                  {CXWinBar::kRestoreId, "还原"},
                                                  {CXWinBar::kCloseId, "关闭"}};
    for (const auto &[id, name] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(f.bar->Button(id)->accessibleName(), QString::fromUtf8(name));
        EXPECT_EQ(f.bar->Button(id)->toolTip(), QString::fromUtf8(name));
    }
}

TEST(CXWinBar, ButtonsFollowTheFlagsAndTheMaximisedState)
{
    struct Case
    {
        int flags;
        const char *normal;
        const char *maximised;
    };
    // Close has no flag of its own and stays in all rows. Where maximise is not offered, the
    // maximised state must not bring in restore either.
    const Case cases[] = {
        {-1, "close maximise minimise", "close restore minimise"},
        {CXWinBar::kFlagHasBar | CXWinBar::kFlagMinimise, "close minimise", "close minimise"},
        {CXWinBar::kFlagHasBar | CXWinBar::kFlagMaximise, "close maximise", "close restore"},
        {CXWinBar::kFlagHasBar, "close", "close"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        BarFixture f(c.flags);
        EXPECT_EQ(Visible(*f.bar), QLatin1String(c.normal));
        f.bar->SetMaximised(true);
        EXPECT_EQ(Visible(*f.bar), QLatin1String(c.maximised));
        // Going back must give the first set again, so switching leaves nothing behind.
        f.bar->SetMaximised(false);
        EXPECT_EQ(Visible(*f.bar), QLatin1String(c.normal));
    }
}

TEST(CXWinBar, ButtonsAndDoubleClicksBecomeRequests)
{
    BarFixture f(-1);
    for (int id : {CXWinBar::kCloseId, CXWinBar::kMaximiseId, CXWinBar::kMinimiseId})
        QTest::mouseClick(f.bar->Button(id), Qt::LeftButton, {}, QPoint(5, 5));
    f.bar->SetMaximised(true);
    QTest::mouseClick(f.bar->Button(CXWinBar::kRestoreId), Qt::LeftButton, {}, QPoint(5, 5));
    // Stands for a click message from some other child; the bar must not pass on ids it does not
    // know.
    platform::SendMessage(f.bar, msg::kButtonClicked, 777); // not one of the bar's buttons
    // (100, 10) is on the free part of the bar, well left of the first button at 320.
    QTest::mouseDClick(f.bar, Qt::LeftButton, {}, QPoint(100, 10));
    Flush();
    // In order: close gives 4, maximise 3, minimise 5, restore 3 again and the double click 3. Id
    // 777 has left no trace.
    EXPECT_EQ(Requests(f.window), (std::vector<intptr_t>{4, 3, 5, 3, 3}));

    BarFixture g(CXWinBar::kFlagHasBar | CXWinBar::kFlagMinimise);
    QTest::mouseDClick(g.bar, Qt::LeftButton, {}, QPoint(100, 10));
    Flush();
    EXPECT_TRUE(Requests(g.window).empty()) << "no maximise offered, no request";
}

TEST(CXWinBar, DraggingSendsThePointerOffsetFromThePress)
{
    BarFixture f(-1);
    QTest::mousePress(f.bar, Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseRelease(f.bar, Qt::LeftButton, {}, QPoint(50, 10));
    Flush();
    EXPECT_TRUE(f.window.messages.empty()) << "press and release without moving";

    QTest::mousePress(f.bar, Qt::LeftButton, {}, QPoint(50, 10));
    // A move to the press point itself has offset zero and sends nothing, unlike CQSeprator, which
    // reports zero as well.
    QTest::mouseMove(f.bar, QPoint(50, 10));
    // (60, 15) minus the press at (50, 10) gives (10, 5), and (40, 10) gives (-10, 0). Offsets
    // count from the press, not from the previous move.
    QTest::mouseMove(f.bar, QPoint(60, 15));
    QTest::mouseMove(f.bar, QPoint(40, 10));
    QTest::mouseRelease(f.bar, Qt::LeftButton, {}, QPoint(40, 10));
    // After the release a move must not continue the drag, hence two messages and not three.
    QTest::mouseMove(f.bar, QPoint(90, 20));
    Flush();
    ASSERT_EQ(f.window.messages.size(), 2u);
    EXPECT_EQ(f.window.messages[0].wparam, CXWinBar::kActionMove);
    // The offset travels as a point in data, because wparam already holds the action.
    EXPECT_EQ(f.window.messages[0].data.toPoint(), QPoint(10, 5));
    EXPECT_EQ(f.window.messages[1].data.toPoint(), QPoint(-10, 0));
    // The last offset stays readable after the button is released.
    EXPECT_EQ(f.bar->DragOffset(), QPoint(-10, 0));
}

TEST(CXWinBar, PaintsTheGlassGradientAndTheTitle)
{
    InstallFontSubstitutes();
    BarFixture f(-1);
    const QImage empty = f.bar->grab().toImage();
    EXPECT_EQ(empty.pixel(100, 0), qRgb(180, 220, 255));
    // Row 16 starts the lower half of the 32 row glass gradient, at its dark colour.
    EXPECT_EQ(empty.pixel(100, 16), qRgb(90, 110, 127));
    // Column 20 lies where a title would be drawn and column 200 beyond it, so equal pixels mean
    // that nothing was written.
    EXPECT_EQ(empty.pixel(20, 12), empty.pixel(200, 12)) << "no title, only the gradient";
    f.bar->SetTitle(QStringLiteral("图像采集"));
    const QImage titled = f.bar->grab().toImage();
    int white = 0;
    // The first 120 columns hold the title and stay clear of the buttons, whose pictures could
    // contain white.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 120; ++x)
            white += titled.pixel(x, y) == qRgb(255, 255, 255);
    // The gradient's red goes no higher than 180, so pure white can only come from the letters.
    EXPECT_GT(white, 30);
}

TEST(CQDiaglog, InitialisationPlacesTheBarAndCentresTheRestoreRectangle)
{
    CQDiaglog dialog;
    dialog.resize(400, 300);
    dialog.setWindowTitle(QStringLiteral("选项"));
    // Showing the dialog runs its initialisation; the bar and the rectangles checked below come
    // from it.
    dialog.show();
    ASSERT_NE(dialog.WinBar(), nullptr);
    EXPECT_EQ(dialog.WinBar()->geometry(), QRect(1, 1, 398, 32));
    EXPECT_EQ(dialog.WinBar()->Title(), QStringLiteral("选项"));
    EXPECT_EQ(dialog.WindowRect(), QRect(0, 0, 400, 300));
    // The top is the border plus the bar, 1 + 32 = 33, and the height is what remains above the
    // lower border, 300 - 33 - 1 = 266.
    EXPECT_EQ(dialog.InnerArea(), QRect(1, 33, 398, 266));
    const QRect work = WorkArea();
    const int W = work.width(), H = work.height();
    // Takes the inner area's size, not the window's. QRect's second corner is inclusive, hence the
    // -1: with a work area 800 wide the columns run from 201 to 598, which is 398.
    EXPECT_EQ(dialog.RestoreRect(),
              QRect(QPoint((W - 398) / 2, (H - 266) / 2), QPoint((W + 398) / 2 - 1, (H + 266) / 2 - 1))
                  .translated(work.topLeft()));
    dialog.setWindowTitle(QStringLiteral("身份证"));
    EXPECT_EQ(dialog.WinBar()->Title(), QStringLiteral("身份证"));
    EXPECT_EQ(dialog.WinBar()->accessibleName(), QStringLiteral("身份证"));
    // Full screen hides the bar and gives its rows to the inner area, and back.
    dialog.SetCurrentBarHeight(0);
    // Without the bar the inner area gains its 32 rows: 266 + 32 = 298.
    EXPECT_EQ(dialog.InnerArea(), QRect(1, 1, 398, 298));
    EXPECT_TRUE(dialog.WinBar()->isHidden());
    dialog.SetCurrentBarHeight(dialog.NormalBarHeight());
    EXPECT_EQ(dialog.WinBar()->geometry(), QRect(1, 1, 398, 32));
}

TEST(CQDiaglog, WithoutBarFlagThereIsNoBar)
{
    CQDiaglog dialog;
    // Set before the dialog is shown, since the bar is made or left out at that moment.
    dialog.SetBarFlags(0);
    dialog.resize(200, 100);
    dialog.show();
    EXPECT_EQ(dialog.WinBar(), nullptr);
    platform::SendMessage(&dialog, msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
    // A move needs the offset in the data field, so the message is built in full instead of with
    // the short form used above.
    platform::Message move{msg::kWinBarAction, CXWinBar::kActionMove, 0, {}, QPoint(30, 30)};
    const QRect before = dialog.geometry();
    platform::SendMessage(&dialog, move);
    EXPECT_EQ(dialog.geometry(), before);
}

TEST(CQDiaglog, MaximiseAndRestore)
{
    CQDiaglog dialog;
    // Differs from the 420 by 310 set after showing, so a restore size remembered too early would
    // be noticed.
    dialog.resize(400, 300);
    dialog.move(50, 40);
    dialog.show();
    // The size the window has when first maximised, centred on the work area.
    dialog.resize(420, 310);
    QRect centred(QPoint(0, 0), QSize(420, 310));
    centred.moveCenter(WorkArea().center());

    // The first maximise restores to the window centred at its size.
    platform::SendMessage(&dialog, msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
    EXPECT_TRUE(dialog.IsMaximised());
    EXPECT_EQ(dialog.geometry(), WorkArea());
    // The bar spans the window less one border pixel on each side.
    EXPECT_EQ(dialog.WinBar()->width(), WorkArea().width() - 2);
    EXPECT_EQ(Visible(*dialog.WinBar()), QStringLiteral("close restore minimise"));
    EXPECT_EQ(dialog.RestoreRect(), centred);

    // Moving a maximised window does nothing.
    platform::Message move{msg::kWinBarAction, CXWinBar::kActionMove, 0, {}, QPoint(30, 20)};
    platform::SendMessage(&dialog, move);
    EXPECT_EQ(dialog.geometry(), WorkArea());

    // The same action works as a switch, so sending it again restores the window.
    platform::SendMessage(&dialog, msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
    EXPECT_FALSE(dialog.IsMaximised());
    EXPECT_EQ(dialog.geometry(), centred);
    EXPECT_EQ(Visible(*dialog.WinBar()), QStringLiteral("close maximise minimise"));

    // Later maximises remember where the window was.
    dialog.setGeometry(60, 70, 300, 200);
    platform::SendMessage(&dialog, msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
    // From the second time on, the window's actual place is remembered and no longer a centred
    // one.
    EXPECT_EQ(dialog.RestoreRect(), QRect(60, 70, 300, 200));
    platform::SendMessage(&dialog, msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
    EXPECT_EQ(dialog.geometry(), QRect(60, 70, 300, 200));
    // The bar follows the restored width, 300 - 2 = 298.
    EXPECT_EQ(dialog.WinBar()->geometry(), QRect(1, 1, 298, 32));

    // Unknown actions do nothing.
    platform::SendMessage(&dialog, msg::kWinBarAction, 9);
    platform::SendMessage(&dialog, msg::kWinBarAction, -1);
    EXPECT_EQ(dialog.geometry(), QRect(60, 70, 300, 200));
    EXPECT_TRUE(dialog.isVisible());
}

TEST(CQDiaglog, DoubleClickOnTheBarMaximisesOnlyWhenOffered)
{
    for (const int flags : {-1, CXWinBar::kFlagHasBar | CXWinBar::kFlagMinimise}) {
        SCOPED_TRACE(flags);
        CQDiaglog dialog;
        dialog.SetBarFlags(flags);
        dialog.resize(300, 200);
        dialog.show();
        QTest::mouseDClick(dialog.WinBar(), Qt::LeftButton, {}, QPoint(40, 10));
        Flush();
        // The bar sends no request when maximise is not offered, so the dialog stays as it was.
        EXPECT_EQ(dialog.IsMaximised(), flags == -1);
        // Hidden in both runs for different reasons: with all flags restore has taken its place,
        // with the smaller set it was not offered.
        EXPECT_EQ(dialog.WinBar()->Button(CXWinBar::kMaximiseId)->isHidden(), flags != -1 || dialog.IsMaximised());
    }
}

TEST(CQDiaglog, DraggingTheBarMovesTheWindowUnlessMaximised)
{
    CQDiaglog dialog;
    dialog.resize(300, 200);
    dialog.move(100, 100);
    dialog.show();
    const QPoint start = dialog.pos();
    QTest::mousePress(dialog.WinBar(), Qt::LeftButton, {}, QPoint(40, 10));
    // (52, 17) minus the press at (40, 10) moves the window by (12, 7). The position is checked
    // without a Flush, so the move must take effect at once.
    QTest::mouseMove(dialog.WinBar(), QPoint(52, 17));
    EXPECT_EQ(dialog.pos(), start + QPoint(12, 7));
    // The bar moved with the window: the pointer at the press point again is no move.
    QTest::mouseMove(dialog.WinBar(), QPoint(40, 10));
    EXPECT_EQ(dialog.pos(), start + QPoint(12, 7));
    // 10 left of the press point, added to where the window is now: 12 - 10 = 2, while the 7 rows
    // stay. Points are relative to the bar, so each move adds to the last.
    QTest::mouseMove(dialog.WinBar(), QPoint(30, 10));
    QTest::mouseRelease(dialog.WinBar(), Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(dialog.pos(), start + QPoint(2, 7));

    platform::SendMessage(&dialog, msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
    QTest::mousePress(dialog.WinBar(), Qt::LeftButton, {}, QPoint(40, 10));
    QTest::mouseMove(dialog.WinBar(), QPoint(80, 50));
    QTest::mouseRelease(dialog.WinBar(), Qt::LeftButton, {}, QPoint(80, 50));
    EXPECT_EQ(dialog.geometry(), WorkArea());
}

TEST(CQDiaglog, CloseButtonEndsWithOkAndStoresTheValues)
{
    StoringDialog dialog;
    dialog.resize(300, 200);
    dialog.show();
    QTest::mouseClick(dialog.WinBar()->Button(CXWinBar::kCloseId), Qt::LeftButton, {}, QPoint(5, 5));
    // The dialog closes through the event queue and not within the click, so the test waits for
    // it.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !dialog.isVisible(); }));
    // The close button counts as confirming. Ending with a rejection would drop the values that
    // accept stores.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.stored, 1);
}

TEST(CQDiaglog, EscAndEnterNeitherCancelNorConfirm)
{
    StoringDialog dialog;
    dialog.resize(300, 200);
    auto *ok = new QPushButton(QStringLiteral("确定"), &dialog);
    // An ordinary QDialog clicks its default button on Enter and rejects on Esc, so this sets up
    // the case in which the keys would do something.
    ok->setDefault(true);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    int rejections = 0;
    QObject::connect(&dialog, &QDialog::rejected, [&] { ++rejections; });
    dialog.show();
    ok->setFocus();
    for (const int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        // The key goes to the dialog and then to the focused button, as either could handle it on
        // its own.
        QTest::keyClick(&dialog, static_cast<Qt::Key>(key));
        QTest::keyClick(ok, static_cast<Qt::Key>(key));
        Flush();
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(dialog.stored, 0);
    EXPECT_EQ(rejections, 0);
    // Added after the dialog was shown, so it has to be shown explicitly.
    auto *edit = new QLineEdit(&dialog);
    edit->show();
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(edit->text(), QStringLiteral("a")) << "other keys still work";
}

TEST(CQDiaglog, MinimiseButtonMinimises)
{
    CQDiaglog dialog;
    dialog.resize(300, 200);
    dialog.show();
    QTest::mouseClick(dialog.WinBar()->Button(CXWinBar::kMinimiseId), Qt::LeftButton, {}, QPoint(5, 5));
    // Minimising also passes through the queue, and the window state may change later than the
    // click.
    ASSERT_TRUE(testsupport::WaitFor([&] { return dialog.isMinimized(); }));
}

TEST(CQDiaglog, PaintsABlackBorder)
{
    CQDiaglog dialog;
    dialog.resize(200, 150);
    dialog.show();
    const QImage image = dialog.grab().toImage();
    // Two opposite corners and one point on each edge; 199 and 149 are the last column and row of
    // a 200 by 150 window.
    for (const QPoint p : {QPoint(0, 0), QPoint(199, 149), QPoint(100, 0), QPoint(0, 100), QPoint(199, 80), QPoint(90, 149)}) {
        // Packs the point into one number for the failure message: (199, 149) reads 199149.
        SCOPED_TRACE(p.x() * 1000 + p.y());
        EXPECT_EQ(image.pixel(p), qRgb(0, 0, 0));
    }
    EXPECT_NE(image.pixel(100, 100), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(100, 1), qRgb(180, 220, 255)) << "the bar starts inside the border";
}

TEST(CWindowShadow, FollowsItsWindowAndLeavesWhenTheWindowCoversTheWorkArea)
{
    // The offscreen display blends nothing, so framed windows there get no shadow; one
    // made by hand still follows its window as on a composited desktop.
    CQDiaglog dialog;
    dialog.resize(400, 300);
    dialog.move(50, 40);
    dialog.show();
    EXPECT_EQ(dialog.Shadow(), nullptr);

    CWindowShadow shadow(&dialog);
    // Places the shadow for the first time; later changes to the window reach it without another
    // call.
    shadow.Follow();
    ASSERT_TRUE(shadow.isVisible());
    // 12 pixels are added on each side and the whole is shifted 3 right and 4 down, which gives
    // (41, 32) and 424 by 324.
    EXPECT_EQ(shadow.geometry(), QRect(50 - 12 + 3, 40 - 12 + 4, 400 + 24, 300 + 24));
    // The shadow is a window larger than the dialog, so it has to let pointer input through to
    // whatever lies beneath it.
    EXPECT_TRUE(shadow.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(shadow.windowFlags() & Qt::WindowTransparentForInput);

    dialog.move(80, 90);
    Flush();
    EXPECT_EQ(shadow.geometry(), CWindowShadow::ShadowRect(dialog.geometry()));
    platform::SendMessage(&dialog, msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
    Flush();
    EXPECT_FALSE(shadow.isVisible()) << "a maximised window has no shadow";
    platform::SendMessage(&dialog, msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
    Flush();
    EXPECT_TRUE(shadow.isVisible());
    EXPECT_EQ(shadow.geometry(), CWindowShadow::ShadowRect(dialog.geometry()));
    dialog.hide();
    // Hiding takes effect without a Flush, so the shadow goes in the same step as its window.
    EXPECT_FALSE(shadow.isVisible());

    // Clear at its outer edge, darkest just outside the window's edge, and clear over
    // the window itself.
    const QImage painted = shadow.grab().toImage();
    // The 12 pixel margin on the right is widened by the shift of 3. With the window 400 wide the
    // image is 424, the window covers columns 9 to 408, and 424 - 15 = 409 is the first one beyond
    // it.
    const int right = painted.width() - 12 - 3; // the first column right of the window
    EXPECT_EQ(qAlpha(painted.pixel(painted.width() - 1, painted.height() / 2)), 0);
    EXPECT_GT(qAlpha(painted.pixel(right, painted.height() / 2)), 50);
    // The window's own last column. It must be fully clear, so the shadow stops exactly at the
    // edge.
    EXPECT_EQ(qAlpha(painted.pixel(right - 1, painted.height() / 2)), 0);
    EXPECT_EQ(qAlpha(painted.pixel(painted.width() / 2, painted.height() / 2)), 0);
}
