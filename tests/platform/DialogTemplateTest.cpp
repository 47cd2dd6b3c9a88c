/*
 * Checks how a table of controls becomes a dialog: dialog units are scaled to pixels,
 * CreateControls makes one widget for a row, and DlgItem and DlgItemAs find it again by its
 * number. The caption of a row is looked up in the installed translators while the widget is being
 * made, except for the content of an edit box.
 */
#include "platform/DialogTemplate.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>
#include <QWidget>

namespace {

// Horizontal units are quarters of the base width and vertical units eighths of the base height.
// With 8 x 16, x 10 gives 10 * 8 / 4 = 20 and y 20 gives 20 * 16 / 8 = 40.
TEST(DialogUnits, MapsQuarterCharacterWidthsAndEighthCharacterHeights)
{
    const platform::DialogUnits units(8, 16); // an 8 x 16 pixel average character
    EXPECT_EQ(units.MapX(4), 8);
    EXPECT_EQ(units.MapY(8), 16);
    EXPECT_EQ(units.Map(QRect(10, 20, 50, 14)), QRect(20, 40, 100, 28));
    EXPECT_EQ(units.MapX(0), 0);

    // The braces matter: with round brackets this line would declare a function instead of an
    // object.
    const platform::DialogUnits fromFont{QFont()};
    EXPECT_GT(fromFont.BaseUnitX(), 0);
    EXPECT_GT(fromFont.BaseUnitY(), fromFont.BaseUnitX() / 2);
}

TEST(DialogTemplate, ControlsAreCreatedPlacedAndFoundByNumber)
{
    static constexpr platform::ControlTemplate kControls[] = {
        {1, platform::ControlKind::DefPushButton, "确定", 10, 10, 50, 14},
        {1000, platform::ControlKind::ComboBox, nullptr, 10, 30, 80, 60},
        {1001, platform::ControlKind::CheckBox, "去底色", 10, 50, 80, 10},
    };
    QWidget dialog;
    platform::CreateControls(&dialog, kControls, platform::DialogUnits(8, 16));
    auto *ok = platform::DlgItemAs<QPushButton>(&dialog, 1);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("确定"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->geometry(), QRect(20, 20, 100, 28));
    EXPECT_NE(platform::DlgItemAs<QComboBox>(&dialog, 1000), nullptr);
    EXPECT_EQ(platform::DlgItemAs<QCheckBox>(&dialog, 1001)->text(), QStringLiteral("去底色"));
    EXPECT_EQ(platform::DlgItemId(ok), 1);
    EXPECT_EQ(platform::DlgItem(&dialog, 4242), nullptr);
    EXPECT_EQ(platform::DlgItemAs<QComboBox>(&dialog, 1), nullptr) << "wrong kind gives null, not a bad cast";
}

// A translation that knows one caption of the dialog tables.
class OneCaption : public QTranslator
{
public:
    // The empty QString returned for other captions is null, which Qt takes as "no translation"
    // and answers with the source text.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (QByteArray(context) == "Dialog" && QString::fromUtf8(source) == QStringLiteral("去底色"))
            return QStringLiteral("Remove background");
        return {};
    }
    // A QTranslator with no file loaded counts as empty, and installTranslator returns false for
    // an empty one.
    bool isEmpty() const override { return false; }
};

TEST(DialogTemplate, CaptionsAreTranslatedAndWhatAnEditBoxHoldsIsNot)
{
    static constexpr platform::ControlTemplate kControls[] = {
        {1001, platform::ControlKind::CheckBox, "去底色", 10, 50, 80, 10},
        {1002, platform::ControlKind::Label, "去底色", 10, 60, 80, 10},
        {1003, platform::ControlKind::Edit, "去底色", 10, 70, 80, 10},
        {1004, platform::ControlKind::Label, "确定", 10, 80, 80, 10},
    };
    OneCaption english;
    ASSERT_TRUE(QCoreApplication::installTranslator(&english));
    QWidget dialog;
    platform::CreateControls(&dialog, kControls, platform::DialogUnits(8, 16));
    // Taken out before the checks, so the texts compared are those set when the controls were
    // made.
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(platform::DlgItemAs<QCheckBox>(&dialog, 1001)->text(), QStringLiteral("Remove background"));
    EXPECT_EQ(platform::DlgItemAs<QLabel>(&dialog, 1002)->text(), QStringLiteral("Remove background"));
    EXPECT_EQ(platform::DlgItemAs<QLineEdit>(&dialog, 1003)->text(), QStringLiteral("去底色"));
    EXPECT_EQ(platform::DlgItemAs<QLabel>(&dialog, 1004)->text(), QStringLiteral("确定")) << "untranslated stays";
}

} // namespace
