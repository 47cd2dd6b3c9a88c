/*
 * Checks a page of camera property sliders, value labels and automatic boxes against a scripted
 * capture engine. Each test scripts properties with setProperty, loads them through SetDevice,
 * then operates the controls and compares the widgets and the logged SetVideoPro calls. Rows are
 * addressed by their index in kProperties, whereas the engine uses its own property numbers, so
 * the two must not be mixed. Two tests set no device: one for the page's behaviour without a
 * camera, one for its layout.
 */
#include "capture/TestEngineControl.h"
#include "platform/DialogTemplate.h"
#include "prefs/CVideoPropertyPage.h"
#include "widgets/CTabManager1.h"
#include "widgets/DialogControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Page = CVideoPropertyPage;

// Row index and engine property number differ irregularly: row 0 is property 1, row 3 is property
// 3, row 6 is property 7 and row 7 is property 8.
constexpr int kBrightness = 0, kHue = 3, kWhiteBalance = 6, kExposure = 7; // rows of kProperties

class VideoPropertyPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(control.Bind());
        strip = new CTabManager1(&window);
        strip->resize(500, 320);
        page = new Page(control.engine);
        strip->AddPage(page);
        window.resize(500, 320);
        window.show();
    }
    QSlider *Slider(int row) { return platform::DlgItemAs<QSlider>(page, Page::kProperties[row].sliderId); }
    QString Value(int row) { return platform::DlgItemAs<QLabel>(page, Page::kProperties[row].valueId)->text(); }
    QCheckBox *Automatic(int row) { return platform::DlgItemAs<QCheckBox>(page, Page::kProperties[row].automaticId); }
    void Click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2)); }

    TestEngineControl control;
    QWidget window;
    CTabManager1 *strip = nullptr;
    Page *page = nullptr;
};

} // namespace

TEST_F(VideoPropertyPageTest, RowsLoadRangeValueAndAutomaticModeFromTheCamera)
{
    // The arguments after the property number are maximum, minimum, current value, default value
    // and the automatic flag. Maximum comes before minimum, so exposure below runs from -13 to -1,
    // stands at -5 and defaults to -6.
    control.setProperty(1, 64, -64, 0, 0, 0);   // brightness
    control.setProperty(7, 6500, 2800, 4600, 4600, 1); // white balance, automatic
    control.setProperty(8, -1, -13, -5, -6, 0);  // exposure, manual
    page->SetDevice(1);
    struct Row
    {
        int row, minimum, maximum, value;
        const char *text;
        bool enabled;
    };
    // A row's slider is enabled exactly when its automatic mode is off. Hue was never scripted, so
    // it loads as a 0 to 0 range and stays enabled.
    const Row rows[] = {
        {kBrightness, -64, 64, 0, "0", true},
        {kWhiteBalance, 2800, 6500, 4600, "4600", false},
        {kExposure, -13, -1, -5, "-5", true},
        {kHue, 0, 0, 0, "0", true}, // a property the camera lacks
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(Slider(r.row)->minimum(), r.minimum);
        EXPECT_EQ(Slider(r.row)->maximum(), r.maximum);
        EXPECT_EQ(Slider(r.row)->value(), r.value);
        EXPECT_EQ(Value(r.row), QString::fromUtf8(r.text));
        EXPECT_EQ(Slider(r.row)->isEnabled(), r.enabled);
    }
    EXPECT_TRUE(Automatic(kWhiteBalance)->isChecked());
    EXPECT_FALSE(Automatic(kExposure)->isChecked());
    // Loading moves sliders and ticks a box, and none of that may be written back to the camera as
    // if the user had done it.
    EXPECT_TRUE(control.TakeCalls({QStringLiteral("SetVideoPro")}).isEmpty()) << "loading changes nothing";
    EXPECT_EQ(Slider(kHue)->accessibleName(), QStringLiteral("色度"));
    EXPECT_EQ(Automatic(kExposure)->accessibleName(), QStringLiteral("曝光自动"));
}

TEST_F(VideoPropertyPageTest, MovesAndAutomaticBoxesGoToTheCamera)
{
    control.setProperty(3, 100, -100, 0, 0, 0);
    control.setProperty(7, 6500, 2800, 4600, 4600, 0);
    page->SetDevice(1);

    Slider(kHue)->setFocus();
    Slider(kHue)->setValue(9);
    // The right arrow adds the slider's single step of 1, taking 9 to 10. The set value and the
    // key press each send a call of their own.
    QTest::keyClick(Slider(kHue), Qt::Key_Right);
    EXPECT_EQ(Value(kHue), QStringLiteral("10"));

    Click(Automatic(kWhiteBalance));
    EXPECT_FALSE(Slider(kWhiteBalance)->isEnabled());
    Click(Automatic(kWhiteBalance));
    EXPECT_TRUE(Slider(kWhiteBalance)->isEnabled());
    // A call reads device, property, value, automatic flag. Toggling a box resends the unchanged
    // slider value, 4600, with the flag at 1 and then 0.
    EXPECT_EQ(control.TakeCalls({QStringLiteral("SetVideoPro")}),
              (QStringList{QStringLiteral("SetVideoPro 1 3 9 0"), QStringLiteral("SetVideoPro 1 3 10 0"),
                           QStringLiteral("SetVideoPro 1 7 4600 1"), QStringLiteral("SetVideoPro 1 7 4600 0")}));
}

TEST_F(VideoPropertyPageTest, DefaultButtonRestoresValuesAndAutomaticModes)
{
    // Each property gets its own number as its default, so a value sent to the wrong property
    // would show up in the calls below. Exposure is then replaced, because its range is negative.
    for (int property = 1; property <= 8; ++property)
        control.setProperty(property, 100, -100, 50, property, 0);
    control.setProperty(8, -1, -13, -3, -6, 0);
    page->SetDevice(1);
    // The flag changes after the page has loaded, so the button passes only if it asks the camera
    // again instead of reusing what SetDevice read.
    control.setProperty(8, -1, -13, -3, -6, 1); // the camera's default exposure is automatic
    control.TakeLog();

    Click(platform::DlgItemAs<QPushButton>(page, Page::kDefaultButton));
    EXPECT_EQ(Slider(kExposure)->value(), -6);
    EXPECT_EQ(Value(kExposure), QStringLiteral("-6"));
    EXPECT_TRUE(Automatic(kExposure)->isChecked());
    EXPECT_FALSE(Slider(kExposure)->isEnabled());
    EXPECT_EQ(Slider(kHue)->value(), 3);
    EXPECT_EQ(Slider(kExposure)->minimum(), -13) << "the ranges stay";
    // The calls follow the rows on the page, not the property numbers, hence 5 before 3. Each row
    // sends exactly one call, so moving its slider and ticking its box must not add more.
    EXPECT_EQ(control.TakeCalls({QStringLiteral("SetVideoPro")}),
              (QStringList{QStringLiteral("SetVideoPro 1 1 1 0"), QStringLiteral("SetVideoPro 1 2 2 0"),
                           QStringLiteral("SetVideoPro 1 5 5 0"), QStringLiteral("SetVideoPro 1 3 3 0"),
                           QStringLiteral("SetVideoPro 1 4 4 0"), QStringLiteral("SetVideoPro 1 6 6 0"),
                           QStringLiteral("SetVideoPro 1 7 7 0"), QStringLiteral("SetVideoPro 1 8 -6 1")}));
}

TEST_F(VideoPropertyPageTest, WithoutACameraOnlyTheAutomaticBoxesAct)
{
    // No device is set in this test. The range is noted first so that it can be compared after the
    // default button has been pressed.
    const int minimum = Slider(kBrightness)->minimum(), maximum = Slider(kBrightness)->maximum();
    Slider(kBrightness)->setValue(maximum);
    Click(platform::DlgItemAs<QPushButton>(page, Page::kDefaultButton));
    Click(Automatic(kExposure));
    EXPECT_FALSE(Slider(kExposure)->isEnabled());
    // The slider was moved to its maximum, yet the label stays empty and nothing is sent. The
    // exposure box still disables its slider, because that link does not depend on a camera.
    EXPECT_EQ(Value(kBrightness), QString());
    EXPECT_EQ(Slider(kBrightness)->minimum(), minimum);
    EXPECT_TRUE(control.TakeCalls({QStringLiteral("SetVideoPro")}).isEmpty());
}

TEST_F(VideoPropertyPageTest, TheAutomaticBoxesStandWhereTheLayoutPutsThem)
{
    // White balance: two dialog units above its slider; exposure: level with its slider.
    const platform::DialogUnits units = ProgramDialogUnits();
    // Expected positions are given in dialog units and mapped to pixels, so they follow the dialog
    // font's metrics instead of fixed pixel counts.
    EXPECT_EQ(Automatic(kWhiteBalance)->geometry().top(), units.MapY(107));
    EXPECT_EQ(Automatic(kExposure)->geometry().top(), units.MapY(126));
    EXPECT_EQ(Automatic(kExposure)->geometry().top(), Slider(kExposure)->geometry().top());
    EXPECT_EQ(Automatic(kWhiteBalance)->geometry().left(), units.MapX(213));
}
