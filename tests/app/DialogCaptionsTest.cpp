// Every window of the program, in both languages, shows its captions whole.
#include "app/CAboutDlg.h"
#include "common/TestSupport.h"
#include "composer/CPDFDlg.h"
#include "idcard/CIDCardDlg.h"
#include "prefs/COPtionDlg.h"
#include "prefs/CutCaptions.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <memory>

namespace {

// Holds a factory rather than a widget, because the table below is built before main runs and a
// QWidget needs a QApplication to exist first. It also lets each test build its windows under the
// language then in force.
struct Window
{
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
};

const Window kWindows[] = {
    {"options",
        [] {
            auto dialog = std::make_unique<COPtionDlg>();
            dialog->SetOcrAvailable(true);
            return std::unique_ptr<QWidget>(std::move(dialog));
        }},
    {"PDF composer", [] { return std::unique_ptr<QWidget>(std::make_unique<CPDFDlg>()); }},
    {"identity card", [] { return std::unique_ptr<QWidget>(std::make_unique<CIDCardDlg>()); }},
    {"about", [] { return std::unique_ptr<QWidget>(std::make_unique<CAboutDlg>()); }},
};

void ExpectWholeCaptions()
{
    for (const Window &window : kWindows) {
        SCOPED_TRACE(window.name);
        std::unique_ptr<QWidget> shown = window.make();
        // Captions are measured only after show and a round of events, since layouts give the
        // widgets their sizes then.
        shown->show();
        QApplication::processEvents();
        const QStringList cut = CutCaptions(shown.get());
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(DialogCaptions, NoCaptionIsCutInChinese)
{
    ExpectWholeCaptions();
}

TEST(DialogCaptions, NoCaptionIsCutInEnglish)
{
    // Must be created before the windows and stay alive while they are checked.
    testsupport::EnglishInterface english;
    ASSERT_TRUE(english.Installed());
    ExpectWholeCaptions();
}

} // namespace
