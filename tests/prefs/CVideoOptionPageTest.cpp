/*
 * Drives a settings page, hosted in a tab strip, against a scripted capture engine and checks it
 * from three sides: the answers its queries give, the calls that reach the engine's log, and the
 * change messages that reach a recording panel. The fixture binds the engine before it builds the
 * page on it. Tests that need a camera script its sizes or MJPEG support first and call SetDevice
 * afterwards, because that call fills the resolution list. The last test builds its own two pages
 * to compare interface languages.
 */
#include "capture/TestEngineControl.h"
#include "common/TestSupport.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "prefs/CVideoOptionPage.h"
#include "widgets/CTabManager1.h"
#include "widgets/MessageRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

namespace {

using Page = CVideoOptionPage;

// A user's choice in a drop-down list: the selection moves and the list reports it.
void Choose(QComboBox *list, int index)
{
    list->setCurrentIndex(index);
    // QComboBox emits activated only for user interaction, so setCurrentIndex alone would not look
    // like a user's choice. The signal is sent by hand, with the given index even if the selection
    // did not move.
    emit list->activated(index);
}

QStringList Items(const QComboBox *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

class VideoOptionPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here leaves SetUp, and gtest then skips the test body, so the null
        // strip and page are not dereferenced.
        ASSERT_TRUE(control.Bind());
        strip = new CTabManager1(&panel);
        strip->resize(400, 300);
        page = new Page(control.engine);
        strip->AddPage(page);
        strip->SetTarget(&panel);
        panel.show();
    }
    QComboBox *List(int id) { return platform::DlgItemAs<QComboBox>(page, id); }

    // Members are destroyed in reverse order, so control, declared before panel, outlives it. The
    // page was built on control.engine, so keep this order.
    TestEngineControl control;
    MessageRecorder panel;
    CTabManager1 *strip = nullptr;
    Page *page = nullptr;
};

} // namespace

TEST_F(VideoOptionPageTest, OpensWithTheDefaultsAndAnEmptyResolutionList)
{
    // No device has been set at this point, so the resolution list has no entries and its index is
    // -1, the value QComboBox uses for no selection. The other lists already have a selection,
    // which is why their queries answer.
    EXPECT_EQ(List(Page::kResolutionList)->count(), 0);
    EXPECT_EQ(page->ResolutionIndex(), -1);
    EXPECT_EQ(page->PictureFormat(), QStringLiteral("JPG"));
    EXPECT_EQ(page->PictureQuality(), 75);
    EXPECT_EQ(page->ColourMode(), 2);
    EXPECT_EQ(page->Dpi(), 200);
    EXPECT_EQ(page->CaptureInterval(), 3);
    EXPECT_EQ(page->RecordingSize(), 1);
    EXPECT_EQ(page->RecordingFormat(), QStringLiteral("WMV"));
    EXPECT_EQ(List(Page::kRecordingQualityList)->currentText(), QStringLiteral("清晰"));
    EXPECT_FALSE(page->ResolutionScaleFactors(false).has_value()) << "no device";
    EXPECT_EQ(List(Page::kIntervalList)->accessibleName(), QStringLiteral("定时拍照间隔"));
    EXPECT_EQ(List(Page::kDpiList)->accessibleName(), QStringLiteral("DPI"));
}

TEST_F(VideoOptionPageTest, QueriesFollowTheChosenEntries)
{
    // The list index is not the answer itself. Both quality rows fit index + 10 (90 gives 100) and
    // both interval rows fit index + 3 (57 gives 60). The answer is a callable so that the page is
    // queried after the choice, not while the table is built.
    struct Row
    {
        int list;
        int index;
        std::function<int()> answer;
        int expected;
    };
    const Row rows[] = {
        {Page::kQualityList, 0, [&] { return page->PictureQuality(); }, 10},
        {Page::kQualityList, 90, [&] { return page->PictureQuality(); }, 100},
        {Page::kIntervalList, 12, [&] { return page->CaptureInterval(); }, 15},
        {Page::kIntervalList, 57, [&] { return page->CaptureInterval(); }, 60},
        {Page::kDpiList, 4, [&] { return page->Dpi(); }, 500},
        {Page::kColourList, 0, [&] { return page->ColourMode(); }, 0},
        {Page::kRecordingSizeList, 0, [&] { return page->RecordingSize(); }, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.list << " index " << r.index);
        Choose(List(r.list), r.index);
        EXPECT_EQ(r.answer(), r.expected);
    }
    // The two formats answer with strings, which the int column of the table cannot hold, so they
    // are checked separately.
    Choose(List(Page::kPictureFormatList), 3);
    Choose(List(Page::kRecordingFormatList), 1);
    EXPECT_EQ(page->PictureFormat(), QStringLiteral("PNG"));
    EXPECT_EQ(page->RecordingFormat(), QStringLiteral("AVI"));
    EXPECT_EQ(panel.Count(msg::kCaptureSettingChanging), 0) << "only the camera's settings are announced";
}

TEST_F(VideoOptionPageTest, TheCameraFillsTheResolutionListAndTheScale)
{
    // Sizes are a flat run of width and height pairs, so these six numbers make three list
    // entries.
    control.SetResolutions({640, 480, 1280, 720, 2592, 1944});
    control.configure(1280, 720, 3, 1280, 720, 0, 0);
    page->SetDevice(1);
    EXPECT_EQ(Items(List(Page::kResolutionList)),
              (QStringList{QStringLiteral("640 X 480"), QStringLiteral("1280 X 720"), QStringLiteral("2592 X 1944")}));
    // The selected entry is the last one, 2592 X 1944, although the camera stays at 1280 by 720.
    // That difference is what gives the scale below a value.
    EXPECT_EQ(page->ResolutionIndex(), 2);
    EXPECT_TRUE(platform::DlgItem(page, Page::kMjpegBox)->isHidden()) << "a camera without MJPEG";
    EXPECT_TRUE(control.TakeCalls({QStringLiteral("SetResolution")}).isEmpty()) << "the camera keeps its size";

    const std::optional<ScaleFactors> scale = page->ResolutionScaleFactors(false);
    ASSERT_TRUE(scale.has_value());
    // The factors are the selected size over the camera's current size: 2592 / 1280 = 2.025 across
    // and 1944 / 720 = 2.7 down. Passing true exchanges them, so x becomes 2.7.
    EXPECT_FLOAT_EQ(scale->x, 2.025f);
    EXPECT_FLOAT_EQ(scale->y, 2.7f);
    const std::optional<ScaleFactors> swapped = page->ResolutionScaleFactors(true);
    ASSERT_TRUE(swapped.has_value());
    EXPECT_FLOAT_EQ(swapped->x, 2.7f);

    // Choosing a size tells the panel first, then sets the camera; the current size needs no scale.
    Choose(List(Page::kResolutionList), 1);
    EXPECT_EQ(panel.Count(msg::kCaptureSettingChanging), 1);
    // A logged call holds the device number followed by width and height. Entry 1 is the size the
    // camera already has, and choosing it still sends the call.
    EXPECT_EQ(control.TakeCalls({QStringLiteral("SetResolution")}), QStringList{QStringLiteral("SetResolution 1 1280 720")});
    EXPECT_FALSE(page->ResolutionScaleFactors(false).has_value());
}

TEST_F(VideoOptionPageTest, ACameraWithoutSizesLeavesTheListAlone)
{
    control.SetResolutions({});
    page->SetDevice(1);
    EXPECT_EQ(List(Page::kResolutionList)->count(), 0);
    // On an empty list setCurrentIndex(0) leaves the index at -1, but Choose still emits
    // activated(0). The page must therefore ignore an index that has no entry behind it.
    Choose(List(Page::kResolutionList), 0);
    EXPECT_EQ(panel.Count(msg::kCaptureSettingChanging), 0);
}

TEST_F(VideoOptionPageTest, MjpegSwitchesTheCameraAndRefillsTheSizes)
{
    // Binds again, over the plain Bind of SetUp, with arguments that make the MJPEG box appear
    // once the device is set.
    ASSERT_TRUE(control.Bind(1, 1));
    page->SetDevice(1);
    auto *box = platform::DlgItemAs<QCheckBox>(page, Page::kMjpegBox);
    EXPECT_FALSE(box->isHidden());
    Choose(List(Page::kResolutionList), 0);
    // The choice just made has already produced a message and engine calls. Clearing both records
    // leaves only what the click causes.
    panel.messages.clear();
    control.TakeLog();

    control.SetResolutions({320, 240, 1920, 1080, 3264, 2448});
    // Clicks near the left edge because QCheckBox reacts only over its indicator and label, and
    // the middle of a wide box may lie outside both.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    // Taking both call names in one list also checks their order: the format switches before a
    // size is set. The camera receives entry 0 of the new sizes, 320 by 240, while the list ends
    // up showing the last entry, 3264 X 2448.
    EXPECT_EQ(control.TakeCalls({QStringLiteral("SetMjpegFormat"), QStringLiteral("SetResolution")}),
              (QStringList{QStringLiteral("SetMjpegFormat 1 1"), QStringLiteral("SetResolution 1 320 240")}));
    EXPECT_EQ(panel.Count(msg::kCaptureSettingChanging), 1);
    EXPECT_EQ(List(Page::kResolutionList)->currentText(), QStringLiteral("3264 X 2448"));
}

TEST_F(VideoOptionPageTest, MjpegInAModeWithoutSizesEmptiesTheResolutionList)
{
    ASSERT_TRUE(control.Bind(1, 1));
    page->SetDevice(1);
    // The list must hold entries beforehand, otherwise finding it empty at the end would prove
    // nothing.
    ASSERT_GT(List(Page::kResolutionList)->count(), 0);
    auto *box = platform::DlgItemAs<QCheckBox>(page, Page::kMjpegBox);
    panel.messages.clear();
    control.TakeLog();

    control.SetResolutions({});
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    // The format switch still goes out, but with no size to choose there is neither a
    // SetResolution call nor an announcement.
    EXPECT_EQ(control.TakeCalls({QStringLiteral("SetMjpegFormat"), QStringLiteral("SetResolution")}),
              QStringList{QStringLiteral("SetMjpegFormat 1 1")});
    EXPECT_EQ(panel.Count(msg::kCaptureSettingChanging), 0);
    EXPECT_EQ(Items(List(Page::kResolutionList)), QStringList{}) << "the other mode's sizes are gone";
    EXPECT_EQ(page->ResolutionIndex(), -1);
}

// What the capture reads from the page does not depend on the language the page speaks:
// every entry of every list, chosen on a Chinese page and on an English one, gives the
// same answers (the file format and extension, quality, colour mode, DPI, burst interval,
// recording size); only what the user reads differs.
TEST(VideoOptionPageLanguages, EveryEntryGivesTheSameAnswersInChineseAndInEnglish)
{
    TestEngineControl control;
    ASSERT_TRUE(control.Bind());
    MessageRecorder panel;
    const auto makePage = [&] {
        auto *strip = new CTabManager1(&panel);
        auto *page = static_cast<Page *>(strip->AddPage(new Page(control.engine)));
        strip->SetTarget(&panel);
        // Without a device the resolution list would stay empty and fail the count check in the
        // loop below.
        page->SetDevice(1);
        return page;
    };
    Page *chinese = makePage();
    Page *english = nullptr;
    {
        // The translation exists only inside this block, and the Chinese page was built before it.
        // The English page keeps its texts after the block ends, as the final checks show.
        testsupport::EnglishInterface translation;
        ASSERT_TRUE(translation.Installed());
        english = makePage();
    }
    const auto answers = [](const Page *page) {
        return QStringList{page->PictureFormat(),
                           page->RecordingFormat(),
                           QString::number(page->PictureQuality()),
                           QString::number(page->ColourMode()),
                           QString::number(page->Dpi()),
                           QString::number(page->CaptureInterval()),
                           QString::number(page->RecordingSize()),
                           QString::number(page->ResolutionIndex())};
    };
    const int lists[] = {Page::kResolutionList,    Page::kPictureFormatList,   Page::kQualityList,
                         Page::kColourList,        Page::kDpiList,             Page::kIntervalList,
                         Page::kRecordingSizeList, Page::kRecordingFormatList, Page::kRecordingQualityList};
    // Choices accumulate: when one list is finished it stays on its last entry while the next is
    // walked. Both pages take the same steps, so their answers stay comparable. Unequal counts end
    // the test, since an index would no longer name the same entry on both.
    for (const int id : lists) {
        auto *chineseList = platform::DlgItemAs<QComboBox>(chinese, id);
        auto *englishList = platform::DlgItemAs<QComboBox>(english, id);
        ASSERT_GT(chineseList->count(), 0);
        ASSERT_EQ(englishList->count(), chineseList->count());
        for (int index = 0; index < chineseList->count(); ++index) {
            SCOPED_TRACE(testing::Message() << "list " << id << " entry " << index);
            Choose(chineseList, index);
            Choose(englishList, index);
            EXPECT_EQ(answers(english), answers(chinese));
        }
    }
    // Shows that the two pages really speak different languages; if they did not, the equal
    // answers above would mean nothing.
    EXPECT_EQ(platform::DlgItemAs<QComboBox>(english, Page::kColourList)->itemText(0), QStringLiteral("Black & white"));
    EXPECT_EQ(platform::DlgItemAs<QComboBox>(chinese, Page::kColourList)->itemText(0), QStringLiteral("黑白"));
}
