// The capture window on a desktop of two screens: the right one lies beside the left
// one and lower, so a rectangle taken from the wrong screen shows.
#include "capture/CShutterSound.h"
#include "capture/CaptureCommand.h"
#include "capture/CVideoControl.h"
#include "capture/CVideoDialog.h"
#include "capture/TestEngineControl.h"
#include "common/TestSupport.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"
#include "settings/CIniFile.h"
#include "widgets/CGlobalNotice.h"
#include "widgets/CXWinBar.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Handed to the dialog by reference in place of the real sound, so a photograph would make no use
// of the audio system.
class SilentShutter : public CShutterSound
{
public:
    void Play() override { }
};

} // namespace

TEST(CVideoDialogOnTwoScreens, FullScreenCoversTheScreenTheWindowIsOn)
{
    // Needs a platform plugin set up with exactly two screens; with any other set-up the test ends
    // here, before screens[1] is read.
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "the test platform gives two screens";
    QScreen *right = screens[1];
    // The screen spans x 1600 to 2879 and y 120 to 1143. Both offsets differ from zero, so a
    // rectangle placed at the desktop's origin cannot pass for this one.
    ASSERT_EQ(right->geometry(), QRect(1600, 120, 1280, 1024));

    TestEngineControl control;
    ASSERT_TRUE(control.Bind(1));
    const QString folder = testsupport::MakeTempFolder(QStringLiteral("capture"));
    settings::CIniFile ini {folder + QStringLiteral("/QLTX.ini")};
    SilentShutter shutter;
    CVideoDialog dialog(ini, control.engine, shutter);
    dialog.SetBarFlags(CXWinBar::kFlagHasBar);
    dialog.SetPictureFolder(folder + QStringLiteral("/Picture"));
    dialog.SetRecordFolder(folder + QStringLiteral("/Record"));
    dialog.setScreen(right);
    dialog.show();
    // Moved after showing, so that a placement made while the window opens cannot undo it.
    dialog.move(right->availableGeometry().topLeft() + QPoint(40, 30));
    ASSERT_EQ(dialog.screen(), right);
    const QRect normal = dialog.geometry();

    platform::SendMessage(&dialog, msg::kCaptureCommand, int(CaptureCommand::FullScreen));
    ASSERT_TRUE(dialog.IsFullScreen());
    EXPECT_EQ(dialog.geometry(), right->geometry());
    const auto *notice = dialog.findChild<CGlobalNotice *>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(right->geometry().contains(notice->frameGeometry())) << "the notice shows on the same screen";
    // Centres of even-sized rectangles round to whole pixels, hence a tolerance of 2 on the
    // horizontal and vertical distances added together.
    EXPECT_LE((notice->frameGeometry().center() - right->geometry().center()).manhattanLength(), 2);

    // The same command with 1 as its second value leaves full screen; the window must return to
    // the rectangle noted before, on this screen.
    platform::SendMessage(&dialog, msg::kCaptureCommand, int(CaptureCommand::FullScreen), 1);
    EXPECT_FALSE(dialog.IsFullScreen());
    EXPECT_EQ(dialog.geometry(), normal);
}
