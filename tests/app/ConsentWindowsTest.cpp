// The web service's questions to the user: every button gives its answer, Esc and
// closing refuse, Enter refuses, questions come one window at a time, every question is
// answered exactly once even when the windows go unanswered, and an origin is shown as
// the plain text it is.
#include "app/ConsentWindows.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using service::OriginDecision;

namespace {

const QString kOrigin = QStringLiteral("https://office.example.org");

// Each row opens a fresh ConsentWindows, so an answer can't leak from one row into the next. Enter
// goes to the dialog itself and so reaches its default button, which is the refusing one.
TEST(ConsentWindows, EveryWayOfEndingTheCameraQuestionGivesItsDecision)
{
    struct Row
    {
        const char *name;
        std::function<void(CConsentDlg &)> act;
        OriginDecision expected;
    };
    const std::vector<Row> rows = {
        {"allow once", [](CConsentDlg &d) { QTest::mouseClick(d.AllowOnceButton(), Qt::LeftButton); },
         OriginDecision::AllowOnce},
        {"always allow", [](CConsentDlg &d) { QTest::mouseClick(d.AllowAlwaysButton(), Qt::LeftButton); },
         OriginDecision::AllowAlways},
        {"refuse", [](CConsentDlg &d) { QTest::mouseClick(d.RefuseButton(), Qt::LeftButton); },
         OriginDecision::Refuse},
        {"escape", [](CConsentDlg &d) { QTest::keyClick(&d, Qt::Key_Escape); }, OriginDecision::Refuse},
        {"enter", [](CConsentDlg &d) { QTest::keyClick(&d, Qt::Key_Return); }, OriginDecision::Refuse},
        {"closed", [](CConsentDlg &d) { d.close(); }, OriginDecision::Refuse},
        {"space on the focused button after tab",
         [](CConsentDlg &d) {
             // Focus is set directly, with no Tab key sent. Space presses the button that receives
             // it, so here it allows once while Enter on the dialog refuses.
             d.AllowOnceButton()->setFocus();
             QTest::keyClick(d.AllowOnceButton(), Qt::Key_Space);
         },
         OriginDecision::AllowOnce},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ConsentWindows windows;
        std::vector<OriginDecision> answers;
        windows.AskOrigin(kOrigin, [&](OriginDecision d) { answers.push_back(d); });
        CConsentDlg *dialog = windows.Current();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->Text().contains(kOrigin));
        row.act(*dialog);
        QCoreApplication::processEvents();
        // Comparing the whole vector catches a missing answer as well as a second one, such as a
        // click followed by a refusal from the closing window.
        EXPECT_EQ(answers, std::vector<OriginDecision> {row.expected});
    }
}

TEST(ConsentWindows, TheCardQuestionOffersNoAlwaysAndNamesALocalProgram)
{
    ConsentWindows windows;
    std::vector<bool> answers;
    windows.AskCardReading(kOrigin, [&](bool allowed) { answers.push_back(allowed); });
    ASSERT_NE(windows.Current(), nullptr);
    // For a card question the accessor returns null instead of a hidden or disabled button, so
    // code that handles both kinds of dialog must test it first.
    EXPECT_EQ(windows.Current()->AllowAlwaysButton(), nullptr);
    QTest::mouseClick(windows.Current()->AllowOnceButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // An empty origin stands for a local program. Inserting the empty string could leave the
    // question starting with a space, and skipping the substitution would leave %1 visible; the
    // two checks below rule out both.
    windows.AskCardReading(QString(), [&](bool allowed) { answers.push_back(allowed); });
    ASSERT_NE(windows.Current(), nullptr);
    EXPECT_FALSE(windows.Current()->Text().startsWith(QStringLiteral(" "))) << "a local program is named";
    EXPECT_FALSE(windows.Current()->Text().contains(QStringLiteral("%1")));
    QTest::mouseClick(windows.Current()->RefuseButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, (std::vector<bool> {true, false}));
}

TEST(ConsentWindows, QuestionsComeOneAtATimeAndUnansweredOnesAreRefusedOnce)
{
    // These outlive the inner block because the ConsentWindows destructor answers the questions
    // still open, and those callbacks write here.
    std::vector<QString> order;
    std::vector<bool> cards;
    {
        ConsentWindows windows;
        windows.AskOrigin(QStringLiteral("https://a.example"), [&](OriginDecision d) {
            order.push_back(QStringLiteral("a ") + QString::number(int(d)));
        });
        windows.AskOrigin(QStringLiteral("https://b.example"), [&](OriginDecision d) {
            order.push_back(QStringLiteral("b ") + QString::number(int(d)));
        });
        windows.AskCardReading(QStringLiteral("https://c.example"), [&](bool allowed) { cards.push_back(allowed); });
        ASSERT_NE(windows.Current(), nullptr);
        EXPECT_TRUE(windows.Current()->Text().contains(QStringLiteral("a.example")));
        QTest::mouseClick(windows.Current()->AllowOnceButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_NE(windows.Current(), nullptr) << "the next question follows";
        EXPECT_TRUE(windows.Current()->Text().contains(QStringLiteral("b.example")));
        // The program ends with b on the screen and c waiting.
    }
    // The click on a gives AllowOnce, recorded as 0; b, on the screen when the block ends, is
    // refused and recorded as 2. Reordering the OriginDecision enumerators changes these strings.
    // The waiting card question gets false.
    EXPECT_EQ(order, (std::vector<QString> {QStringLiteral("a 0"), QStringLiteral("b 2")}));
    EXPECT_EQ(cards, std::vector<bool> {false});
}

TEST(ConsentWindows, AnOriginIsPlainTextAndEveryControlHasAName)
{
    ConsentWindows windows;
    // QLabel guesses the format by default and would render these tags as bold text, so the user
    // would read a different origin. The raw string must be in the text, and each label must be
    // set to plain text.
    const QString hostile = QStringLiteral("https://<b>bank</b>.example");
    windows.AskOrigin(hostile, [](OriginDecision) {});
    CConsentDlg *dialog = windows.Current();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Text().contains(hostile));
    const auto labels = dialog->findChildren<QLabel *>();
    ASSERT_FALSE(labels.isEmpty());
    for (QLabel *label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // Screen readers speak the accessible name, so it must not carry the & that marks a mnemonic
    // in button text. A button with NoFocus couldn't be reached with Tab.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        EXPECT_FALSE(button->accessibleName().isEmpty());
        EXPECT_FALSE(button->accessibleName().contains(QLatin1Char('&')));
        EXPECT_NE(button->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_TRUE(dialog->RefuseButton()->isDefault());
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(dialog->isModal());
}

} // namespace
