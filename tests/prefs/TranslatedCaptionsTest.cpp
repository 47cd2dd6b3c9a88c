// How translated captions wider than their table place get room.
#include "platform/DialogTemplate.h"
#include "prefs/TranslatedCaptions.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTranslator>
#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// A translation of three of the table's captions, much wider than the originals.
class WideCaptions : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (QByteArray(context) != "Dialog")
            return {};
        const QString text = QString::fromUtf8(source);
        if (text == QStringLiteral("甲"))
            return QStringLiteral("A label much wider than its place");
        if (text == QStringLiteral("乙"))
            return QStringLiteral("A check box with a long caption");
        if (text == QStringLiteral("丙"))
            return QStringLiteral("A wide button caption");
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(FitTranslatedCaptions, WideCaptionsTakeTheFreeRoomOnTheirLineAndOthersKeepTheirPlace)
{
    using platform::ControlKind;
    // One dialog unit is one pixel.
    static constexpr platform::ControlTemplate kControls[] = {
        {1, ControlKind::Label, "甲", 60, 0, 20, 12},      {2, ControlKind::ComboBox, nullptr, 90, 0, 60, 12},
        {3, ControlKind::ComboBox, nullptr, 0, 0, 30, 12}, {4, ControlKind::CheckBox, "乙", 100, 20, 20, 12},
        {5, ControlKind::PushButton, "丙", 200, 40, 20, 12}, {6, ControlKind::Label, "丁", 60, 60, 20, 12},
        {7, ControlKind::Label, "甲", 60, 80, 400, 12},
    };
    WideCaptions english;
    ASSERT_TRUE(QCoreApplication::installTranslator(&english));
    QWidget dialog;
    dialog.resize(500, 100);
    platform::CreateControls(&dialog, kControls, platform::DialogUnits(4, 8));
    FitTranslatedCaptions(&dialog, kControls, 2, 497);
    QCoreApplication::removeTranslator(&english);

    const auto geometry = [&](int id) { return platform::DlgItem(&dialog, id)->geometry(); };
    const auto needed = [&](int id) { return platform::DlgItem(&dialog, id)->sizeHint().width(); };
    // The label grows up to the list beside it, then moves left, but not onto the list
    // before it (three pixels apart from both).
    EXPECT_EQ(geometry(1).right(), 87);
    EXPECT_EQ(geometry(1).left(), std::max(32, 87 - needed(1) + 1));
    EXPECT_LT(geometry(1).left(), 60);
    EXPECT_EQ(geometry(2), QRect(90, 0, 60, 12));
    // Alone on its line, the box only grows to the right.
    EXPECT_EQ(geometry(4), QRect(100, 20, needed(4), 12));
    // The button keeps its centre.
    auto *button = platform::DlgItemAs<QAbstractButton>(&dialog, 5);
    const int buttonWidth = button->fontMetrics().horizontalAdvance(button->text()) + 6;
    EXPECT_EQ(geometry(5).width(), buttonWidth);
    EXPECT_NEAR(geometry(5).center().x(), QRect(200, 40, 20, 12).center().x(), 1);
    // Untranslated and wide enough: the table's own place.
    EXPECT_EQ(geometry(6), QRect(60, 60, 20, 12));
    EXPECT_EQ(geometry(7), QRect(60, 80, 400, 12));
}
