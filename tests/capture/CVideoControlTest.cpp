/*
 * Drives the capture panel with real mouse clicks and checks its two ways out: messages sent to
 * the owner window, which a recorder keeps, and calls made on the engine, which the test control
 * logs. The fixture binds the engine, creates the panel, gives it a device and empties the log, in
 * that order. Reading the messages or the engine calls also removes them, so an expectation covers
 * just what happened since the last read. The book mode test builds its own windows instead,
 * because it needs two in a row over one settings file.
 */
#include "capture/CVideoControl.h"
#include "capture/CVideoCtrlPage.h"
#include "capture/TestEngineControl.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "prefs/CVideoOptionPage.h"
#include "settings/CIniFile.h"
#include "settings/SettingsKeys.h"
#include "common/TestSupport.h"
#include "widgets/MessageRecorder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Panel = CVideoControl;

// The panel is made on the heap and not deleted here; with the window as its parent widget it goes
// when the window goes. Members are destroyed in reverse order, so the window goes before the
// engine control that the panel calls into. Keep that order of declaration.
class VideoControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(control.Bind());
        panel = new Panel(control.engine, &window, &window);
        ASSERT_TRUE(panel->Create(&window));
        panel->setGeometry(0, 0, 400, 560);
        window.resize(400, 560);
        window.show();
        panel->SetDevice(1, 0);
        // Emptied last, so that calls caused by the set-up do not turn up in a test's
        // expectations.
        control.TakeLog();
    }
    QAbstractButton *Button(int id) { return platform::DlgItemAs<QAbstractButton>(panel, id); }
    // Clicks near the left edge at half height. A QCheckBox answers only on its indicator and
    // caption, so a click in the middle of a wide box could fall on empty space and do nothing.
    void Click(int id)
    {
        QAbstractButton *b = Button(id);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    }
    // The capture commands the window has received, as "code:lparam".
    QStringList Commands()
    {
        // Empties the whole recorder, other messages included, so a second call returns just what
        // came in between. Starting a recording reads "7:1" and stopping it "7:0": the code stays
        // the same and the second number tells the direction.
        QStringList commands;
        for (const platform::Message &m : window.messages)
            if (m.id == msg::kCaptureCommand)
                commands << QStringLiteral("%1:%2").arg(m.wparam).arg(m.lparam);
        window.messages.clear();
        return commands;
    }
    // A burst interval of one second: an entry the real list does not have.
    void ChooseOneSecondInterval()
    {
        // The new item carries no data, so the interval can be read only from its caption.
        // Inserting at 0 pushes the current choice down, which makes selecting 0 a real change of
        // index.
        auto *list = platform::DlgItemAs<QComboBox>(panel->Page()->OptionPage(), CVideoOptionPage::kIntervalList);
        list->insertItem(0, QStringLiteral("1 秒"));
        list->setCurrentIndex(0);
    }

    TestEngineControl control;
    MessageRecorder window;
    Panel *panel = nullptr;
};

} // namespace

// Clicks run through one panel without a reset between rows, so what an earlier row switched on is
// still on at the end.
TEST_F(VideoControlTest, ButtonsBecomeCaptureCommands)
{
    struct Row
    {
        int button;
        const char *command;
    };
    // A null command marks a button that must send the window nothing: one changes the parameters,
    // the other calls the engine, and both effects are checked after the loop.
    const Row rows[] = {
        {Panel::kPhotograph, "0:0"},  {Panel::kZoomIn, "2:0"},    {Panel::kZoomOut, "3:0"},
        {Panel::kRotateLeft, "4:0"},  {Panel::kRotateRight, "5:0"}, {Panel::kDelete, "8:0"},
        {Panel::kBothFaces, "9:0"},   {Panel::kFullScreen, "10:0"}, {Panel::kRemoveBackground, nullptr},
        {Panel::kSelectRegion, nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.button);
        Click(r.button);
        EXPECT_EQ(Commands(), r.command ? QStringList{QString::fromUtf8(r.command)} : QStringList{});
    }
    EXPECT_EQ(control.TakeCalls({QStringLiteral("SetSelect")}), QStringList{QStringLiteral("SetSelect 1")});
    EXPECT_TRUE(panel->Parameters().removeBackground);

    // The command must not arrive inside the click itself. The first read therefore has to be
    // empty, and only running the event loop brings it.
    Click(Panel::kSwitchCamera);
    EXPECT_TRUE(Commands().isEmpty()) << "the switch is posted";
    QCoreApplication::processEvents();
    EXPECT_EQ(Commands(), QStringList{QStringLiteral("6:0")});
    EXPECT_EQ(Button(Panel::kSwitchCamera)->accessibleName(), QStringLiteral("摄像头切换"));
}

TEST_F(VideoControlTest, ParametersComeFromTheOptionPageWithItsFirstChoices)
{
    // Nothing has been chosen yet, so these are the values a photograph gets from an untouched
    // option page.
    const CaptureParameters p = panel->Parameters();
    EXPECT_EQ(p.pictureExtension, QStringLiteral("jpg"));
    EXPECT_EQ(p.colourMode, 2);
    EXPECT_EQ(p.quality, 75);
    EXPECT_EQ(p.dpi, 200);
    EXPECT_EQ(p.resolution, QSize(1600, 1200)) << "the last size of the camera";
    EXPECT_FALSE(p.removeBackground);
    EXPECT_EQ(p.recordingExtension, QStringLiteral("wmv"));
    EXPECT_EQ(p.recordingSizeIndex, 1);

    // A change is told at once, with every choice as a value.
    std::vector<CaptureParameters> told;
    QObject::connect(panel, &Panel::ParametersChanged, [&](const CaptureParameters &c) { told.push_back(c); });
    // Index 3 of the format list stands for png. One change must give one signal, hence the exact
    // size of 1 and not a minimum.
    platform::DlgItemAs<QComboBox>(panel->Page()->OptionPage(), CVideoOptionPage::kPictureFormatList)->setCurrentIndex(3);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.back().pictureExtension, QStringLiteral("png"));
    // The second signal has to carry the png choice too: a receiver keeps the last set it was told
    // and does not merge changes.
    Click(Panel::kRemoveBackground);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told.back().removeBackground);
    EXPECT_EQ(told.back().pictureExtension, QStringLiteral("png"));
    EXPECT_EQ(panel->Parameters(), told.back());

    // The line saying photographs are on their way: shown with their number, then gone.
    auto *progress = platform::DlgItemAs<QLabel>(panel, Panel::kProgress);
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->isHidden());
    panel->SetPhotographsOnTheirWay(2);
    EXPECT_TRUE(progress->isVisibleTo(panel));
    EXPECT_EQ(progress->text(), QStringLiteral("照片保存中：2"));
    EXPECT_FALSE(progress->accessibleName().isEmpty());
    // The line must end above the tab page, or it would cover the page's controls while
    // photographs are being saved.
    EXPECT_LE(progress->geometry().bottom(), Panel::kPageTop);
    panel->SetPhotographsOnTheirWay(0);
    EXPECT_TRUE(progress->isHidden());

    // A panel that was constructed but not created has no option page to read. Asking for its
    // parameters must still work and give empty texts and zeros.
    Panel unbuilt(control.engine, &window);
    const CaptureParameters none = unbuilt.Parameters();
    EXPECT_TRUE(none.pictureExtension.isEmpty());
    EXPECT_TRUE(none.recordingExtension.isEmpty());
    EXPECT_EQ(none.quality, 0);
    EXPECT_EQ(none.dpi, 0);
}

// The first photograph belongs to the click and later ones to the timer. With the interval set to
// one second, the test sees both without a long wait.
TEST_F(VideoControlTest, BurstPhotographsAtOnceThenOnTheIntervalAndLocksOutSingleCommands)
{
    ChooseOneSecondInterval();
    Click(Panel::kBurst);
    EXPECT_EQ(Commands(), QStringList{QStringLiteral("0:0")});
    EXPECT_EQ(Button(Panel::kBurst)->text(), QStringLiteral("停止连拍"));

    // These clicks fall into the second before the timer's first shot, so a command found now
    // could come only from the clicks.
    for (int id : {Panel::kPhotograph, Panel::kBothFaces, Panel::kDelete})
        Click(id);
    EXPECT_TRUE(Commands().isEmpty()) << "拍照, 双面拍照 and 删除 wait for the burst to end";

    // The first shot was already read and removed, so two more are awaited. Reading straight after
    // the second arrives leaves nearly a second before a third could spoil the exact comparison.
    ASSERT_TRUE(testsupport::WaitFor([&] { return window.Count(msg::kCaptureCommand) >= 2; }, 10000));
    EXPECT_EQ(Commands(), (QStringList{QStringLiteral("0:0"), QStringLiteral("0:0")}));

    Click(Panel::kBurst);
    EXPECT_EQ(Button(Panel::kBurst)->text(), QStringLiteral("连拍"));
    EXPECT_FALSE(panel->IsBursting());
    // Ending the burst must unlock the single commands again.
    Click(Panel::kPhotograph);
    EXPECT_EQ(Commands(), QStringList{QStringLiteral("0:0")});
}

TEST_F(VideoControlTest, RecordingToggleAndTheSettingChangeStopBoth)
{
    Click(Panel::kRecord);
    EXPECT_EQ(Commands(), QStringList{QStringLiteral("7:1")});
    EXPECT_EQ(Button(Panel::kRecord)->text(), QStringLiteral("停止录像"));
    Click(Panel::kRecord);
    EXPECT_EQ(Commands(), QStringList{QStringLiteral("7:0")});
    EXPECT_EQ(Button(Panel::kRecord)->text(), QStringLiteral("录像"));
    // The window here only records messages, so this engine call comes from the panel itself.
    // Starting and stopping once must log it once.
    EXPECT_EQ(control.TakeCalls({QStringLiteral("StopRecord")}), QStringList{QStringLiteral("StopRecord 1")});

    // A new resolution on the option page while recording and bursting.
    Click(Panel::kRecord);
    Click(Panel::kBurst);
    // Drops the commands from starting both, so that only the stop remains to be compared below.
    Commands();
    auto *sizes = platform::DlgItemAs<QComboBox>(panel->Page()->OptionPage(), CVideoOptionPage::kResolutionList);
    sizes->setCurrentIndex(0);
    // Setting the index from code does not emit activated, which QComboBox keeps for a choice made
    // by the user; the test therefore emits it by hand.
    emit sizes->activated(0);
    EXPECT_FALSE(panel->IsRecording());
    EXPECT_FALSE(panel->IsBursting());
    EXPECT_EQ(Button(Panel::kRecord)->text(), QStringLiteral("录像"));
    EXPECT_EQ(Button(Panel::kBurst)->text(), QStringLiteral("连拍"));
    EXPECT_EQ(Commands(), QStringList{QStringLiteral("7:0")});
    // The order matters: the recording has to stop before the size of its frames changes. Index 0
    // is the 640 by 480 entry, while the page starts on 1600 by 1200.
    EXPECT_EQ(control.TakeCalls({QStringLiteral("StopRecord"), QStringLiteral("SetResolution")}),
              (QStringList{QStringLiteral("StopRecord 1"), QStringLiteral("SetResolution 1 640 480")}));
}

// Engine calls read as name, device, on or off. With the second camera, a click on the crop box
// gives "EnableAutoCrop 2 0", off although the box is checked, while the capture box gives
// "EnableAutoGrap 2 1".
TEST_F(VideoControlTest, AutomaticCropFollowsTheCameraIndexWhileAutomaticCaptureDoesNot)
{
    struct Row
    {
        int cameraIndex;
        TvDevice device;
        const char *crop;
        const char *capture;
    };
    const Row rows[] = {{0, 1, "EnableAutoCrop 1 1", "EnableAutoGrap 1 1"}, {1, 2, "EnableAutoCrop 2 0", "EnableAutoGrap 2 1"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.cameraIndex);
        panel->SetDevice(r.device, r.cameraIndex);
        auto *crop = static_cast<QCheckBox *>(Button(Panel::kAutoCrop));
        auto *capture = static_cast<QCheckBox *>(Button(Panel::kAutoCapture));
        // Both boxes start unchecked so that one click switches each on; the log is emptied
        // afterwards because unchecking may call the engine as well.
        crop->setChecked(false);
        capture->setChecked(false);
        control.TakeLog();
        Click(Panel::kAutoCrop);
        Click(Panel::kAutoCapture);
        // The parameters report the state of the box, not what the engine was told, so they are
        // true for the second camera too.
        EXPECT_TRUE(panel->Parameters().autoCrop);
        EXPECT_TRUE(panel->Parameters().autoCapture);
        EXPECT_EQ(control.TakeCalls({QStringLiteral("EnableAutoCrop"), QStringLiteral("EnableAutoGrap")}),
                  (QStringList{QString::fromUtf8(r.crop), QString::fromUtf8(r.capture)}));
    }
}

// Each round has its own window and panel, while the settings object lives outside the loop. The
// second panel can find the box checked only by way of those settings.
TEST(VideoControlBookMode, TheFourthBoxFollowsRemoveBackgroundAndKeepsItsStateInTheSettings)
{
    TestEngineControl control;
    ASSERT_TRUE(control.Bind());
    settings::CIniFile ini(testsupport::MakeTempFolder(QStringLiteral("book")) + QStringLiteral("/QLTX.ini"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first capture window" : "the next capture window");
        MessageRecorder window;
        auto *panel = new Panel(control.engine, &window, &window);
        // The settings are handed over before Create, which builds the boxes, so the stored state
        // is there when the book box gets its first value.
        panel->SetSettings(&ini);
        ASSERT_TRUE(panel->Create(&window));
        panel->setGeometry(0, 0, 400, 560);
        window.resize(400, 560);
        window.show();
        auto *book = platform::DlgItemAs<QCheckBox>(panel, Panel::kBookMode);
        auto *background = platform::DlgItemAs<QCheckBox>(panel, Panel::kRemoveBackground);
        ASSERT_TRUE(book && background);
        EXPECT_EQ(book->text(), QStringLiteral("书本模式"));
        EXPECT_EQ(book->accessibleName(), QStringLiteral("书本模式"));
        // The same look as the other boxes, next in the tab order, and clear of the tabs.
        EXPECT_NEAR(book->width(), background->width(), 1);
        EXPECT_NEAR(book->height(), background->height(), 1);
        EXPECT_EQ(book->palette().color(QPalette::Window), background->palette().color(QPalette::Window));
        EXPECT_EQ(background->nextInFocusChain(), book);
        EXPECT_LE(book->geometry().bottom(), Panel::kPageTop);
        // Round 0 starts with no stored value and must be off; its click stores 1, and round 1
        // must then start checked without a click.
        EXPECT_EQ(book->isChecked(), round == 1);
        EXPECT_EQ(panel->Parameters().bookMode, round == 1);
        if (round == 0) {
            QTest::mouseClick(book, Qt::LeftButton, {}, QPoint(4, book->height() / 2));
            EXPECT_TRUE(book->isChecked());
            EXPECT_TRUE(panel->Parameters().bookMode);
            EXPECT_EQ(ini.ReadInt(settings::kBookMode, 0), 1);
            EXPECT_TRUE(window.messages.empty()) << "no capture command";
        }
    }
}
