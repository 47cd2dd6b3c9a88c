/*
 * Runs the whole capture window against a test engine, with temporary folders and a settings file
 * of its own. A click on the panel becomes a command; the window takes a number from the settings,
 * has the picture saved on a worker, and then updates the strip, plays the shutter and tells the
 * main window. Since saving is asynchronous, the tests mostly wait for the counted shutter before
 * they look at files or texts. Engine calls are compared as logged text, and reading them removes
 * them. The last tests repeat the main states with the English translation installed.
 */
#include "capture/CShutterSound.h"
#include "capture/CVideoControl.h"
#include "capture/CVideoCtrlPage.h"
#include "capture/CVideoDialog.h"
#include "capture/CaptureLayout.h"
#include "capture/TestEngineControl.h"
#include "common/TestSupport.h"
#include "imagekit/Picture.h"
#include "library/CThumNailPane.h"
#include "library/CThumbnailView.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "prefs/CutCaptions.h"
#include "prefs/CVideoOptionPage.h"
#include "settings/CIniFile.h"
#include "settings/SettingsKeys.h"
#include "widgets/CDSButton.h"
#include "widgets/CGlobalNotice.h"
#include "widgets/CTabStrip.h"
#include "widgets/CXWinBar.h"
#include "widgets/MessageRecorder.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSizeGrip>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Panel = CVideoControl;

// Stands in for the sound and serves as the signal that a photograph is finished: a saved picture
// raises the count by one, and one that failed to reach the disk leaves it alone.
class CountingShutter : public CShutterSound
{
public:
    void Play() override { ++plays; }
    int plays = 0;
};

// The dialog holds on to the settings, engine and shutter given to its constructor, so it is
// deleted in TearDown, before these members are destroyed.
class VideoDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(control.Bind(2));
        // The folders must exist beforehand: the window does not create a picture folder that is
        // gone but reports the photograph as not saved.
        QDir().mkpath(pictures);
        QDir().mkpath(recordings);
        dialog = new CVideoDialog(ini, control.engine, shutter);
        dialog->SetBarFlags(CXWinBar::kFlagHasBar);
        dialog->SetPictureFolder(pictures);
        dialog->SetRecordFolder(recordings);
        // With this method files are named by the running number alone, such as 5.jpg, which the
        // expected names below rely on.
        dialog->SetNamingMethod(2);
        dialog->SetMainWindow(mainWindow.Handle());
        dialog->show();
        // Keeps the calls of opening for the one test that checks them and leaves the log empty
        // for the others.
        openingLog = control.TakeLog();
    }
    // A test that deletes the dialog itself must set the pointer to null; deleting null here then
    // does nothing.
    void TearDown() override { delete dialog; }

    QAbstractButton *Button(int id) { return platform::DlgItemAs<QAbstractButton>(dialog, id); }
    void Click(int id)
    {
        QAbstractButton *b = Button(id);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
        QCoreApplication::processEvents(); // the camera switch is posted
    }
    // Sorted as text, not by number: 10.jpg would come before 2.jpg. Tests that compare names or
    // take the last one therefore stay below ten pictures.
    QStringList Pictures() const { return QDir(pictures).entryList(QDir::Files, QDir::Name); }
    QString Strip() const
    {
        // The accessible description is the text a screen reader gets, with the number of pictures
        // and the selected file, so it shows the strip's state without looking at pixels.
        const auto *view = dialog->findChild<CThumbnailView *>();
        return view ? view->accessibleDescription() : QString();
    }
    // Counts without removing anything, so the number grows over a whole test; waiting for 1 means
    // the first such message since the dialog was made.
    int MainWindowCodes(int code) const
    {
        int n = 0;
        for (const platform::Message &m : mainWindow.messages)
            n += m.id == msg::kCommand && m.wparam == code;
        return n;
    }
    QWidget *Preview() const
    {
        // The preview is found by its Chinese accessible name, so this helper relies on the
        // untranslated interface. It gives null when no widget has that name, and callers use the
        // result unchecked.
        for (QWidget *w : dialog->findChildren<QWidget *>())
            if (w->accessibleName() == QStringLiteral("视频预览"))
                return w;
        return nullptr;
    }
    void ChooseOneSecondInterval()
    {
        // As on the panel alone, the caption is the only place the interval can come from: the
        // preview later counts down from this one second.
        auto *list = platform::DlgItemAs<QComboBox>(dialog, CVideoOptionPage::kIntervalList);
        list->insertItem(0, QStringLiteral("1 秒"));
        list->setCurrentIndex(0);
    }

    // Members are initialised in the order they are declared, and the next two paths and the
    // settings file are built from this folder. It has to stay first.
    QString folder = testsupport::MakeTempFolder(QStringLiteral("capture"));
    QString pictures = folder + QStringLiteral("/Picture");
    QString recordings = folder + QStringLiteral("/Record");
    settings::CIniFile ini{folder + QStringLiteral("/QLTX.ini")};
    TestEngineControl control;
    CountingShutter shutter;
    MessageRecorder mainWindow;
    CVideoDialog *dialog = nullptr;
    QStringList openingLog;
};

} // namespace

TEST_F(VideoDialogTest, OpensTheFirstCameraAndPlacesItselfInTheWorkArea)
{
    // Builds the expected calls from the dialog's own table of camera ids, then the scan, the
    // opening of camera 0 as device 1, its preview, and both automatic modes off.
    QStringList expected{QStringLiteral("InitStack")};
    for (const CVideoDialog::CameraId &id : CVideoDialog::kCameraIds)
        expected << QStringLiteral("AddPidVidList %1 %2 %3").arg(id.product).arg(id.vendor).arg(id.flag);
    expected << QStringLiteral("ScanVideoDevice") << QStringLiteral("CreateVideoDevice 0 1")
             << QStringLiteral("StartPreview 1") << QStringLiteral("EnableAutoCrop 1 0")
             << QStringLiteral("EnableAutoGrap 1 0");
    ASSERT_GE(openingLog.size(), expected.size());
    // Only the beginning is compared, so further calls after the automatic modes are allowed. The
    // size check before it keeps a short log from being compared.
    EXPECT_EQ(openingLog.mid(0, expected.size()), expected);
    // The loop above would agree with a wrong table too, so two entries are pinned as numbers.
    // Entry 0 is InitStack, which makes index 1 the first id: hexadecimal 3370 is 13168 and 0AC8
    // is 2760.
    EXPECT_EQ(expected[1], QStringLiteral("AddPidVidList 13168 2760 0")) << "3370, 0AC8";
    EXPECT_EQ(expected[14], QStringLiteral("AddPidVidList 517 6935 0")) << "0205, 1B17";

    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("图像获取"));
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(dialog->geometry(), InitialCaptureWindowRect(work));
    const CaptureLayout layout = ComputeCaptureLayout(dialog->InnerArea(), false);
    EXPECT_EQ(Preview()->geometry(), layout.preview);
    EXPECT_EQ(dialog->findChild<Panel *>()->geometry(), layout.panel);
    // The opening calls were taken in SetUp; anything logged now would be a camera call nobody
    // asked for.
    EXPECT_TRUE(control.TakeLog().isEmpty());
    EXPECT_EQ(Strip(), QStringLiteral("0 张图片"));
}

TEST_F(VideoDialogTest, APhotographIsNamedByTheCounterShownSelectedAndAnnounced)
{
    // The stored number is the one used next: 5 names the file 5.jpg and the setting then holds 6.
    ini.WriteInt(settings::kPictureIndex, 5);
    Click(Panel::kPhotograph);
    // The file is written on a worker, so folder, counter and strip are read only after the
    // shutter has sounded.
    ASSERT_TRUE(testsupport::WaitFor([&] { return shutter.plays == 1; }));
    EXPECT_EQ(Pictures(), QStringList{QStringLiteral("5.jpg")});
    EXPECT_EQ(ini.ReadInt(settings::kPictureIndex, -1), 6);
    EXPECT_EQ(Strip(), QStringLiteral("1 张图片，已选中 5.jpg"));
    EXPECT_EQ(shutter.plays, 1);
    // The main window's message may arrive later than the shutter and needs its own wait.
    ASSERT_TRUE(testsupport::WaitFor([&] { return MainWindowCodes(msg::kCommandPictureSaved) == 1; }));

    // Both faces come as one picture of both frames, saved as one file.
    Click(Panel::kBothFaces);
    ASSERT_TRUE(testsupport::WaitFor([&] { return shutter.plays == 2; }));
    EXPECT_EQ(Pictures(), (QStringList{QStringLiteral("5.jpg"), QStringLiteral("6.jpg")}));
    EXPECT_EQ(Strip(), QStringLiteral("2 张图片，已选中 6.jpg"));
    imagekit::Picture one, both;
    ASSERT_TRUE(one.Load(pictures + QStringLiteral("/5.jpg"), core::ImageType::Jpeg));
    ASSERT_TRUE(both.Load(pictures + QStringLiteral("/6.jpg"), core::ImageType::Jpeg));
    EXPECT_EQ(both.Width(), one.Width());
    // The frames of both cameras are stacked, not set side by side: the width stays that of a
    // single photograph and the height doubles.
    EXPECT_EQ(both.Height(), 2 * one.Height());
    EXPECT_EQ(shutter.plays, 2);

    // Delete takes the selected picture and tells the main window.
    Click(Panel::kDelete);
    // Deleting happens within the click, so unlike saving it needs no wait; only the message to
    // the main window does.
    EXPECT_EQ(Pictures(), QStringList{QStringLiteral("5.jpg")});
    ASSERT_TRUE(testsupport::WaitFor([&] { return MainWindowCodes(msg::kCommandFileDeleted) == 1; }));

    // The engine's automatic capture is a photograph like the button's.
    control.post(msg::kAutoCaptureFired, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return Pictures().size() == 2; }));
    EXPECT_EQ(Pictures().last(), QStringLiteral("7.jpg"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return shutter.plays == 3; }));
}

// What is not on the disk gets no thumbnail and no shutter, and a notice over the
// preview says why; the next photograph works as soon as the cause is gone.
TEST_F(VideoDialogTest, APhotographNotOnTheDiskIsNotShownAndTheNoticeSaysWhy)
{
    // Looked up by object name, since its text changes with the reason and is part of what is
    // checked.
    auto *notice = dialog->findChild<QLabel *>(QStringLiteral("captureFailureNotice"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isHidden());
    struct Row
    {
        const char *name;
        bool noPicture;
        QString folder;
        QString text;
    };
    const Row rows[] = {
        {"no picture from the camera", true, pictures, QStringLiteral("没有拍到照片：摄像头没有画面")},
        {"the picture folder is gone", false, folder + QStringLiteral("/gone"),
         QStringLiteral("照片没有保存：保存文件夹不存在")},
    };
    int counter = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Only the last argument differs between the rows, and 1 makes the engine deliver no
        // picture. The same call with 0 restores it after the loop.
        control.configure(800, 600, 3, 800, 600, 0, row.noPicture ? 1 : 0);
        dialog->SetPictureFolder(row.folder);
        // The notice of the row before may still be up; without hiding it, the wait below would
        // end at once on the old text.
        notice->hide();
        Click(Panel::kPhotograph);
        ++counter;
        ASSERT_TRUE(testsupport::WaitFor([&] { return notice->isVisible(); }));
        EXPECT_EQ(notice->text(), row.text);
        EXPECT_TRUE(notice->geometry().intersects(Preview()->geometry())) << "over the preview";
        EXPECT_TRUE(dialog->InnerArea().contains(notice->geometry()));
        EXPECT_TRUE(Pictures().isEmpty());
        EXPECT_EQ(Strip(), QStringLiteral("0 张图片"));
        EXPECT_EQ(shutter.plays, 0);
        EXPECT_EQ(MainWindowCodes(msg::kCommandPictureSaved), 0);
        // A failed attempt uses up its number: the setting reads 1 after the first row and 2 after
        // the second, which is why the photograph that works is 2.jpg and not 0.jpg.
        EXPECT_EQ(ini.ReadInt(settings::kPictureIndex, -1), counter) << "the number is used all the same";
    }
    control.configure(800, 600, 3, 800, 600, 0, 0);
    dialog->SetPictureFolder(pictures);
    Click(Panel::kPhotograph);
    ASSERT_TRUE(testsupport::WaitFor([&] { return shutter.plays == 1; }));
    EXPECT_EQ(Pictures(), QStringList{QStringLiteral("2.jpg")});
    // The notice goes by itself.
    EXPECT_TRUE(testsupport::WaitFor([&] { return notice->isHidden(); }, CVideoDialog::kFailureNoticeMs + 3000));
}

TEST_F(VideoDialogTest, BurstPhotographsOnTheIntervalAndIgnoresSingleCommands)
{
    ChooseOneSecondInterval();
    Click(Panel::kBurst);
    ASSERT_TRUE(testsupport::WaitFor([&] { return shutter.plays == 1; }));
    EXPECT_EQ(Pictures(), QStringList{QStringLiteral("0.jpg")});
    // Clicked within the first second of the burst, so neither a picture more nor one less can be
    // put down to the timer.
    for (int id : {Panel::kPhotograph, Panel::kBothFaces, Panel::kDelete})
        Click(id);
    EXPECT_EQ(Pictures(), QStringList{QStringLiteral("0.jpg")});
    EXPECT_EQ(Strip(), QStringLiteral("1 张图片，已选中 0.jpg"));
    // At least three, not exactly three, because another shot may land between the check and the
    // click that stops the burst.
    ASSERT_TRUE(testsupport::WaitFor([&] { return Pictures().size() >= 3; }, 10000));
    Click(Panel::kBurst);
    const QStringList taken = Pictures();
    EXPECT_EQ(taken.mid(0, 3), (QStringList{QStringLiteral("0.jpg"), QStringLiteral("1.jpg"), QStringLiteral("2.jpg")}));
    // Shots already taken may still be on their way to the disk when the burst stops. Both sides
    // are read anew on each try until the shutter has sounded once for each file.
    EXPECT_TRUE(testsupport::WaitFor([&] { return shutter.plays == Pictures().size(); }));
}

TEST_F(VideoDialogTest, RecordingStartsInTheRecordFolderAndTellsTheMainWindow)
{
    // Recordings count on a number of their own, apart from the pictures: 4 becomes 4.wmv and the
    // setting moves to 5.
    ini.WriteInt(settings::kRecordIndex, 4);
    Click(Panel::kRecord);
    EXPECT_EQ(control.TakeCalls({QStringLiteral("StartRecord")}), QStringList{QStringLiteral("StartRecord 1 4.wmv 0 1")});
    EXPECT_EQ(ini.ReadInt(settings::kRecordIndex, -1), 5);
    ASSERT_TRUE(testsupport::WaitFor([&] { return MainWindowCodes(msg::kCommandRecordingStarted) == 1; }));
    Click(Panel::kRecord);
    // The start was read and removed above. Asking for both names again proves that the second
    // click stops the recording and starts no other.
    EXPECT_EQ(control.TakeCalls({QStringLiteral("StartRecord"), QStringLiteral("StopRecord")}),
              QStringList{QStringLiteral("StopRecord 1")});
}

// While a recording runs the live picture carries a red mark and its time; during a
// burst, the count taken and the seconds to the next. Both go when they stop.
TEST_F(VideoDialogTest, TheLivePictureShowsARecordingAndABurst)
{
    QWidget *preview = Preview();
    // Searches the top left 60 by 60 pixels for a strongly red one. Pure red (255, 0, 0) passes; a
    // light grey such as (200, 200, 200) fails because its green and blue are not below 80.
    const auto redMarkShown = [&] {
        const QImage shown = preview->grab().toImage().convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < std::min(shown.height(), 60); ++y)
            for (int x = 0; x < std::min(shown.width(), 60); ++x) {
                const QColor c = shown.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(preview->accessibleDescription().isEmpty());
    EXPECT_FALSE(redMarkShown());

    Click(Panel::kRecord);
    // Only the start of the time is compared, so a second that passes between the click and this
    // line does no harm.
    EXPECT_TRUE(preview->accessibleDescription().startsWith(QStringLiteral("录像 0:0")))
        << preview->accessibleDescription().toStdString();
    EXPECT_TRUE(redMarkShown());
    // No frame is presented here, so a display that repaints only on new frames would stay at its
    // first value and run into the time limit.
    ASSERT_TRUE(testsupport::WaitFor([&] { return preview->accessibleDescription() == QStringLiteral("录像 0:01"); }, 5000))
        << "the time moves on without new frames";

    ChooseOneSecondInterval();
    Click(Panel::kBurst);
    // Recording and burst share one description, a line each with the recording first. Index 1 is
    // therefore the burst's line.
    const QStringList lines = preview->accessibleDescription().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("连拍 1 张，1 秒后拍下一张"));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return preview->accessibleDescription().contains(QStringLiteral("连拍 2 张")); }, 5000));

    Click(Panel::kBurst);
    Click(Panel::kRecord);
    // The description empties only once both have stopped; the mark is looked for after that, so a
    // late repaint is not mistaken for a mark left behind.
    ASSERT_TRUE(testsupport::WaitFor([&] { return preview->accessibleDescription().isEmpty(); }, 2000));
    EXPECT_FALSE(redMarkShown());
}

TEST_F(VideoDialogTest, CameraSwitchStopsBurstAndRecordingAndKeepsAutomaticModesToTheFirstCamera)
{
    // Both automatic modes are switched on for the first camera, and recording and burst are
    // running, so the switch has to deal with all four at once.
    Click(Panel::kAutoCrop);
    Click(Panel::kAutoCapture);
    Click(Panel::kRecord);
    Click(Panel::kBurst);
    control.TakeLog();

    Click(Panel::kSwitchCamera);
    // The recording stops on device 1 before that device is closed, and only then is camera 1
    // opened as device 2. Both automatic modes go to the new device as off, although the boxes
    // stay checked.
    EXPECT_EQ(control.TakeCalls({QStringLiteral("StopRecord"), QStringLiteral("CloseVideoDevice"),
                                 QStringLiteral("CreateVideoDevice"), QStringLiteral("StartPreview"),
                                 QStringLiteral("EnableAutoCrop"), QStringLiteral("EnableAutoGrap")}),
              (QStringList{QStringLiteral("StopRecord 1"), QStringLiteral("CloseVideoDevice 1"),
                           QStringLiteral("CreateVideoDevice 1 2"), QStringLiteral("StartPreview 2"),
                           QStringLiteral("EnableAutoCrop 2 0"), QStringLiteral("EnableAutoGrap 2 0")}));
    EXPECT_EQ(Button(Panel::kRecord)->text(), QStringLiteral("录像"));
    EXPECT_EQ(Button(Panel::kBurst)->text(), QStringLiteral("连拍"));
    EXPECT_TRUE(static_cast<QCheckBox *>(Button(Panel::kAutoCrop))->isChecked()) << "the boxes keep their state";

    Click(Panel::kSwitchCamera);
    // Back on the first camera the modes are switched on again with no click on the boxes: their
    // kept state is the source.
    EXPECT_EQ(control.TakeCalls({QStringLiteral("CreateVideoDevice"), QStringLiteral("EnableAutoCrop"),
                                 QStringLiteral("EnableAutoGrap")}),
              (QStringList{QStringLiteral("CreateVideoDevice 0 1"), QStringLiteral("EnableAutoCrop 1 1"),
                           QStringLiteral("EnableAutoGrap 1 1")}));
}

TEST_F(VideoDialogTest, FullScreenCoversTheScreenAndEscOrADoubleClickLeaveIt)
{
    const QRect normal = dialog->geometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QTest::mouseDClick(Preview(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(dialog->geometry(), normal) << "a double click outside full screen does nothing";

    // Both ways out run over the same window, so the second round also proves that the first one
    // left everything ready to enter again.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "Esc" : "double click");
        Click(Panel::kFullScreen);
        EXPECT_TRUE(dialog->IsFullScreen());
        EXPECT_EQ(dialog->geometry(), QRect(QPoint(0, 0), screen.size()));
        EXPECT_FALSE(dialog->WinBar()->isVisible());
        // The layout is computed from the inner area as it is now, with the full screen flag set;
        // the panel is given an empty rectangle instead of being laid out.
        EXPECT_EQ(Preview()->geometry(), ComputeCaptureLayout(dialog->InnerArea(), true).preview);
        EXPECT_TRUE(dialog->findChild<Panel *>()->geometry().isEmpty());
        const auto *notice = dialog->findChild<CGlobalNotice *>();
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->NoticeText(), QStringLiteral("退出全屏模式请按ESC或者双击鼠标"));
        // The picture is fitted anew once on entering and once on leaving, as the preview changes
        // its size both times.
        EXPECT_EQ(control.TakeCalls({QStringLiteral("VideoFit")}), QStringList{QStringLiteral("VideoFit 1")});

        if (way == 0)
            QTest::keyClick(Preview(), Qt::Key_Escape);
        else
            QTest::mouseDClick(Preview(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_FALSE(dialog->IsFullScreen());
        EXPECT_EQ(dialog->geometry(), normal);
        EXPECT_TRUE(dialog->WinBar()->isVisible());
        EXPECT_EQ(dialog->findChild<Panel *>()->geometry(), ComputeCaptureLayout(dialog->InnerArea(), false).panel);
        EXPECT_EQ(control.TakeCalls({QStringLiteral("VideoFit")}), QStringList{QStringLiteral("VideoFit 1")});
    }
    // Leaving full screen does not have to hide the notice at once, so its going is awaited.
    EXPECT_TRUE(testsupport::WaitFor([&] { return dialog->findChild<CGlobalNotice *>()->isHidden(); }));
    EXPECT_TRUE(dialog->isVisible()) << "Esc never closes the window";
}

// The first layout is the smallest; a larger or maximised window gives the live picture
// what it gains, the strip and the panel keep their width.
TEST_F(VideoDialogTest, TheLivePictureGrowsWithTheWindowDownToItsFirstSize)
{
    // The opening size is the yardstick for the whole test: it is the smallest size allowed, and
    // each later growth is measured against it.
    const QRect first = dialog->geometry();
    EXPECT_EQ(dialog->minimumSize(), first.size());
    const QRect preview = Preview()->geometry();
    const QRect strip = dialog->findChild<CThumNailPane *>()->geometry();
    auto *grip = dialog->findChild<QSizeGrip *>();
    ASSERT_NE(grip, nullptr);
    EXPECT_TRUE(grip->isVisible());
    EXPECT_FALSE(grip->accessibleName().isEmpty());
    EXPECT_EQ(grip->geometry().bottomRight(), dialog->InnerArea().bottomRight()) << "in the corner";

    // Checks a state in two ways: against the layout function, and by differences from the first
    // size. A window 300 wider and 120 higher must have a preview 300 wider and 120 higher, so
    // nothing is lost to the strip or the panel.
    const auto expectLaidOut = [&](const char *state) {
        SCOPED_TRACE(state);
        const CaptureLayout layout = ComputeCaptureLayout(dialog->InnerArea(), false);
        EXPECT_EQ(Preview()->geometry(), layout.preview);
        EXPECT_EQ(dialog->findChild<Panel *>()->geometry(), layout.panel);
        EXPECT_EQ(dialog->findChild<Panel *>()->width(), kCapturePanelWidth);
        EXPECT_EQ(dialog->findChild<CThumNailPane *>()->width(), strip.width());
        EXPECT_EQ(Preview()->width() - preview.width(), dialog->width() - first.width());
        EXPECT_EQ(Preview()->height() - preview.height(), dialog->height() - first.height());
    };
    dialog->resize(first.width() + 300, first.height() + 120);
    // Lets the events caused by the resize run before the geometry is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->size(), first.size() + QSize(300, 120));
    expectLaidOut("larger");
    const QRect grown = dialog->geometry();

    // Asks for less than the minimum and must get the first size, not the requested one.
    dialog->resize(first.width() - 200, first.height() - 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->size(), first.size()) << "never smaller than at first";
    expectLaidOut("at its smallest");

    // Grown again before maximising: restoring then has to bring back this size, which could not
    // be told from the smallest one otherwise.
    dialog->resize(grown.size());
    QCoreApplication::processEvents();
    platform::SendMessage(dialog, msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->IsMaximised());
    EXPECT_EQ(dialog->geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    expectLaidOut("maximised");
    EXPECT_FALSE(grip->isVisible()) << "a maximised window has no edge to drag";
    platform::SendMessage(dialog, msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->IsMaximised());
    EXPECT_EQ(dialog->size(), grown.size());
    EXPECT_TRUE(grip->isVisible());

    // The grip must go in full screen as it does when maximised, and come back with the size the
    // window had before, not with its first size.
    Click(Panel::kFullScreen);
    EXPECT_FALSE(grip->isVisible());
    QTest::keyClick(Preview(), Qt::Key_Escape);
    EXPECT_EQ(dialog->size(), grown.size());
    EXPECT_TRUE(grip->isVisible());
    expectLaidOut("back from full screen");
}

namespace {
// A key as a keyboard sends it to the focused control: pressed, repeated while held,
// released.
void PressKey(QWidget *focus, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int repeats = 0)
{
    // Events go straight to the given widget, so the test does not depend on the window being
    // active on the desktop.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(focus, &press);
    for (int i = 0; i < repeats; ++i) {
        // The last argument marks the press as an automatic repeat, which is how a held key is
        // told from one pressed again.
        QKeyEvent again(QEvent::KeyPress, key, modifiers, QString(), true);
        QApplication::sendEvent(focus, &again);
    }
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(focus, &release);
    QCoreApplication::processEvents();
}
} // namespace

// Space, Enter and the chosen shutter key take one photograph a press, as 拍照 does,
// wherever the focus is; a focused control that needs Space keeps it.
TEST_F(VideoDialogTest, ShutterKeysTakeOnePhotographAPress)
{
    dialog->SetShutterKey(Qt::Key_PageDown);
    // Each row says where the focus is, which key comes and how many photographs must follow. The
    // first two rows guard against a double shot, where the focused button and the window both
    // answer one press; the held key sends six repeats and still counts once.
    const struct
    {
        const char *label;
        int focus; // a panel control, or 0 for the live picture
        int key;
        Qt::KeyboardModifiers modifiers;
        int repeats;
        int photographs;
    } rows[] = {
        {"Space on the focused photograph button", Panel::kPhotograph, Qt::Key_Space, Qt::NoModifier, 0, 1},
        {"Enter on the focused photograph button", Panel::kPhotograph, Qt::Key_Return, Qt::NoModifier, 0, 1},
        {"Enter of the keypad", 0, Qt::Key_Enter, Qt::KeypadModifier, 0, 1},
        {"Space on the live picture", 0, Qt::Key_Space, Qt::NoModifier, 0, 1},
        {"the pedal's key held down", 0, Qt::Key_PageDown, Qt::NoModifier, 6, 1},
        {"the pedal's key on another button", Panel::kZoomIn, Qt::Key_PageDown, Qt::NoModifier, 0, 1},
        {"Enter on another button", Panel::kZoomIn, Qt::Key_Return, Qt::NoModifier, 0, 1},
        {"Space on another button presses that button", Panel::kZoomIn, Qt::Key_Space, Qt::NoModifier, 0, 0},
        {"F8 when another key was chosen", 0, Qt::Key_F8, Qt::NoModifier, 0, 0},
        {"Ctrl+Space", 0, Qt::Key_Space, Qt::ControlModifier, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        QWidget *focus = row.focus ? static_cast<QWidget *>(Button(row.focus)) : Preview();
        focus->setFocus();
        // Counts are compared as differences, since all rows share one dialog and its pictures add
        // up.
        const int before = shutter.plays;
        const int picturesBefore = int(Pictures().size());
        control.TakeLog();
        PressKey(focus, row.key, row.modifiers, row.repeats);
        // Photographs are saved on the session's worker: wait for the ones asked for,
        // then a little longer, so that one photograph too many would be seen too.
        testsupport::WaitFor([&] { return shutter.plays - before >= row.photographs; }, 10000);
        // For a row that expects 0, the wait above ends at once, and these 400 ms are the only
        // time in which a wrong photograph could show itself.
        testsupport::WaitFor([&] { return shutter.plays - before > row.photographs; }, 400);
        EXPECT_EQ(shutter.plays - before, row.photographs);
        EXPECT_EQ(int(Pictures().size()) - picturesBefore, row.photographs);
        if (row.focus == Panel::kZoomIn && row.key == Qt::Key_Space)
            EXPECT_EQ(control.TakeCalls({QStringLiteral("ZoomIn")}), QStringList{QStringLiteral("ZoomIn 1")});
    }

    // A click leaves no focus on the panel: Space after clicking a button photographs.
    Preview()->setFocus();
    Click(Panel::kZoomIn);
    // The button was clicked but must not take the focus, or the next Space would zoom instead of
    // photographing.
    EXPECT_NE(dialog->focusWidget(), Button(Panel::kZoomIn));
    Click(Panel::kAutoCrop);
    const int beforeClicks = shutter.plays;
    // With no widget in focus the key goes to the dialog itself, so the test covers both cases.
    PressKey(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Space);
    EXPECT_TRUE(testsupport::WaitFor([&] { return shutter.plays - beforeClicks == 1; }, 10000));
    // Switches automatic cropping off again; the rest of the test starts from the state it had
    // before.
    Click(Panel::kAutoCrop);

    // In full screen, where the panel is out of sight.
    Click(Panel::kFullScreen);
    ASSERT_TRUE(dialog->IsFullScreen());
    const int before = shutter.plays;
    // Two different shutter keys in a row must give two photographs, so the second may not be
    // swallowed while the first is being saved.
    PressKey(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Space);
    PressKey(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_PageDown);
    EXPECT_TRUE(testsupport::WaitFor([&] { return shutter.plays - before == 2; }, 10000));
    EXPECT_TRUE(dialog->IsFullScreen());

    // During a burst a key, like the button, takes no extra photograph.
    // The burst's own first photograph comes at once, the next after the interval (3 s).
    QTest::keyClick(Preview(), Qt::Key_Escape);
    const int beforeBurst = shutter.plays;
    Click(Panel::kBurst);
    // The burst's first photograph has to be finished before counting, or it would look like one
    // taken by the key.
    ASSERT_TRUE(testsupport::WaitFor([&] { return shutter.plays > beforeBurst; }, 10000));
    const int bursting = shutter.plays;
    PressKey(Preview(), Qt::Key_Space);
    // 400 ms is well inside the 3 s interval, so the burst's next shot cannot fall into this wait.
    testsupport::WaitFor([&] { return shutter.plays > bursting; }, 400);
    EXPECT_EQ(shutter.plays, bursting);
    Click(Panel::kBurst);
}

TEST_F(VideoDialogTest, ScreenReadersCanNameAndPressEveryControl)
{
    // The found controls are joined into one text and compared with an empty one, so a failure
    // prints them by name.
    EXPECT_EQ(testsupport::UnusableControls(dialog).join(QLatin1Char('\n')).toStdString(), "");

    // The panel's tabs: the camera property tab shows its page.
    CTabStrip *strip = dialog->findChild<CTabStrip *>();
    ASSERT_NE(strip, nullptr);
    QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(strip);
    ASSERT_EQ(tabs->role(), QAccessible::PageTabList);
    QAccessibleInterface *second = tabs->child(1);
    ASSERT_EQ(second->role(), QAccessible::PageTab);
    EXPECT_EQ(tabs->child(0)->text(QAccessible::Name), QStringLiteral("选项"));
    EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("视频属性"));
    // Pressed by way of the accessibility interface, as a screen reader does, and not with the
    // mouse; the strip must react the same.
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(strip->Current(), 1);
    EXPECT_TRUE(second->state().selected);

    // The strip of photographs: a list with an item per picture, pressed to select it.
    Click(Panel::kPhotograph);
    Click(Panel::kPhotograph);
    ASSERT_TRUE(testsupport::WaitFor([&] { return shutter.plays == 2; }));
    auto *view = dialog->findChild<CThumbnailView *>();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    ASSERT_EQ(list->role(), QAccessible::List);
    ASSERT_GE(list->childCount(), 2);
    // The list runs from newest to oldest: after 0.jpg and 1.jpg, child 0 is 1.jpg and child 1 is
    // 0.jpg, the first name in the folder.
    QAccessibleInterface *older = list->child(1);
    EXPECT_EQ(older->role(), QAccessible::ListItem);
    EXPECT_EQ(older->text(QAccessible::Name), Pictures().value(0));
    EXPECT_TRUE(list->child(0)->state().selected) << "the newest is selected";
    // Selecting through the accessible action has to move the selection, not add to it, so the
    // newest one must lose its state.
    older->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(older->state().selected);
    EXPECT_FALSE(list->child(0)->state().selected);
}

TEST_F(VideoDialogTest, PreviewShowsTheNewestFrameAndPassesTheMouseOn)
{
    QWidget *preview = Preview();
    // No events run between the two frames, so the second one has to replace the first instead of
    // queuing behind it.
    control.present(preview->width(), preview->height(), 40);
    control.present(preview->width(), preview->height(), 200); // replaces the first before it is painted
    ASSERT_TRUE(testsupport::WaitFor([&] {
        // Read at the centre, away from the corner where a recording would put its mark.
        return preview->grab().toImage().pixelColor(preview->width() / 2, preview->height() / 2) == QColor(200, 200, 200);
    }));
    QTest::mousePress(preview, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseMove(preview, QPoint(30, 40));
    QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(50, 60));
    // A call reads device, kind of event, x and y, with 1 for the press and 3 for the release.
    // Only the first and last are compared, so the number of moves in between is left open.
    const QStringList calls = control.TakeCalls({QStringLiteral("PreviewMouse")});
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.first(), QStringLiteral("PreviewMouse 1 1 10 20"));
    EXPECT_EQ(calls.last(), QStringLiteral("PreviewMouse 1 3 50 60"));
}

TEST_F(VideoDialogTest, ClosingStopsBurstAndRecordingAndClosesTheCameraOnce)
{
    ChooseOneSecondInterval();
    Click(Panel::kRecord);
    Click(Panel::kBurst);
    // Removes the StartRecord of the click above. One found in the final list would therefore be a
    // recording begun while closing.
    control.TakeLog();
    QTest::mouseClick(dialog->WinBar()->Button(CXWinBar::kCloseId), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // A shot of the engine's automatic capture still queued finds the window closed;
    // the burst's photograph, clicked before, is saved all the same.
    control.post(msg::kAutoCaptureFired, 0);
    // Gives the queued message time to be delivered to the closed but still living window, where
    // it must not take a photograph.
    QTest::qWait(50);
    // The folder is read right after this with no wait, so the destructor must not return before
    // the burst's picture is on the disk.
    delete dialog;
    dialog = nullptr;
    EXPECT_EQ(Pictures(), QStringList{QStringLiteral("0.jpg")});
    // Closing and deleting both lead to the camera's end, yet each call may appear only once, in
    // this order.
    EXPECT_EQ(control.TakeCalls({QStringLiteral("StopRecord"), QStringLiteral("CloseVideoDevice"),
                                 QStringLiteral("UnInitStack"), QStringLiteral("StartRecord")}),
              (QStringList{QStringLiteral("StopRecord 1"), QStringLiteral("CloseVideoDevice 1"),
                           QStringLiteral("UnInitStack")}));
}

// The destructor alone must do what closing does, in the same order: recording, device, then the
// engine's stack.
TEST_F(VideoDialogTest, DestroyingWithoutACloseClosesTheCamera)
{
    Click(Panel::kRecord);
    control.TakeLog();
    delete dialog;
    dialog = nullptr;
    EXPECT_EQ(control.TakeCalls({QStringLiteral("StopRecord"), QStringLiteral("CloseVideoDevice"),
                                 QStringLiteral("UnInitStack")}),
              (QStringList{QStringLiteral("StopRecord 1"), QStringLiteral("CloseVideoDevice 1"),
                           QStringLiteral("UnInitStack")}));
}

namespace {

// The same window made on an English desktop: the translation is installed before it is
// built, as start-up does.
class EnglishVideoDialogTest : public VideoDialogTest
{
protected:
    // A member of the fixture is constructed before SetUp runs, and the dialog is made in SetUp.
    // Installing the translation in a SetUp of this class after the base one would be too late for
    // texts set while the window is built.
    testsupport::EnglishInterface english;
};

} // namespace

TEST_F(EnglishVideoDialogTest, EveryTextOnBothTabsAndInEveryStateIsEnglish)
{
    // Without the translation each text below would fail, so the test ends here with the real
    // cause.
    ASSERT_TRUE(english.Installed());
    // Checks two things for each state: that no Chinese text is left, and that no caption is cut
    // off, since the English words can need more room than the Chinese ones.
    const auto expectNoChinese = [&](const char *state) {
        SCOPED_TRACE(state);
        const QStringList chinese = testsupport::ChineseTexts(dialog);
        EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('\n')).toStdString();
        const QStringList cut = CutCaptions(dialog);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    };
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Capture"));
    EXPECT_EQ(dialog->WinBar()->Title(), QStringLiteral("Capture"));
    EXPECT_EQ(Button(Panel::kPhotograph)->text(), QStringLiteral("Take photo"));
    EXPECT_EQ(Button(Panel::kBookMode)->text(), QStringLiteral("Book mode"));
    auto *colours = platform::DlgItemAs<QComboBox>(dialog, CVideoOptionPage::kColourList);
    EXPECT_EQ(colours->currentText(), QStringLiteral("Color"));
    auto *intervals = platform::DlgItemAs<QComboBox>(dialog, CVideoOptionPage::kIntervalList);
    // Uses the list as it comes, with no one-second entry put in front, which would move 15 s to
    // index 13.
    EXPECT_EQ(intervals->itemText(12), QStringLiteral("15 s"));
    expectNoChinese("the options tab");

    CTabStrip *strip = dialog->findChild<CTabStrip *>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->TabCaption(0), QStringLiteral("Options"));
    EXPECT_EQ(strip->TabCaption(1), QStringLiteral("Camera"));
    strip->SelectTab(1);
    EXPECT_EQ(strip->Current(), 1);
    expectNoChinese("the camera property tab");

    Click(Panel::kPhotograph);
    ASSERT_TRUE(testsupport::WaitFor([&] { return shutter.plays == 1; }));
    EXPECT_EQ(Pictures(), QStringList{QStringLiteral("0.jpg")}) << "names are not translated";
    EXPECT_EQ(Strip(), QStringLiteral("Pictures: 1, selected: 0.jpg"));
    // Both are running while the texts are checked, because the stop captions and the lines on the
    // preview exist only in this state.
    Click(Panel::kRecord);
    Click(Panel::kBurst);
    EXPECT_EQ(Button(Panel::kRecord)->text(), QStringLiteral("Stop recording"));
    EXPECT_EQ(Button(Panel::kBurst)->text(), QStringLiteral("Stop burst"));
    expectNoChinese("a photograph taken, recording and bursting");
    EXPECT_EQ(control.TakeCalls({QStringLiteral("StartRecord")}), QStringList{QStringLiteral("StartRecord 1 0.wmv 0 1")});
    Click(Panel::kRecord);
    Click(Panel::kBurst);
    EXPECT_EQ(Button(Panel::kRecord)->text(), QStringLiteral("Record"));
    EXPECT_EQ(Button(Panel::kBurst)->text(), QStringLiteral("Burst"));

    // A photograph that could not be saved says why in English.
    ASSERT_TRUE(testsupport::WaitFor([&] { return shutter.plays == 2; }));
    dialog->SetPictureFolder(folder + QStringLiteral("/gone"));
    Click(Panel::kPhotograph);
    auto *notice = dialog->findChild<QLabel *>(QStringLiteral("captureFailureNotice"));
    ASSERT_TRUE(notice);
    ASSERT_TRUE(testsupport::WaitFor([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->text(), QStringLiteral("Photo not saved: the save folder does not exist"));
    expectNoChinese("a photograph not saved");

    Click(Panel::kFullScreen);
    // The notice is created as part of full screen, so its text is read only after entering it.
    EXPECT_EQ(dialog->findChild<CGlobalNotice *>()->NoticeText(),
              QStringLiteral("Press Esc or double-click to leave full screen"));
}
