// The options dialog driven through its control ids.
#include "common/TestSupport.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "prefs/COPtionDlg.h"
#include "prefs/CutCaptions.h"
#include "widgets/CXWinBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using D = COPtionDlg;

// A dialog filled with known values and already shown, plus short ways to reach its controls by
// id. The tests act through the widgets as a user would and then read the dialog's getters.
struct Options
{
    QString root = testsupport::MakeTempFolder(QStringLiteral("options"));
    D dialog;
    QString picked;
    QStringList asked;

    // The defaults stand for the whole numbers box (2), the second way to open files (1) and the
    // fifth language in the list (4). Calling it without arguments thus gives a dialog that can be
    // confirmed as it is.
    explicit Options(int naming = 2, int open = 1, int language = 4, bool ocr = true)
    {
        dialog.SetSaveDirectory(root);
        dialog.SetPictureFolderName(QStringLiteral("Picture"));
        dialog.SetRecordFolderName(QStringLiteral("Record"));
        dialog.SetNamingMethod(naming);
        dialog.SetOpenMethod(open);
        dialog.SetLanguageIndex(language);
        dialog.SetOcrAvailable(ocr);
        // Stands in for the folder dialog, which would wait for a user. It notes the folder it was
        // offered in asked and answers with picked; an empty picked acts as a cancelled choice.
        dialog.SetFolderChooser([this](const QString &current) {
            asked << current;
            return picked;
        });
        // Shown and not executed, so control comes back to the test while the dialog stays open.
        // All values are set before this.
        dialog.show();
    }
    QWidget *Item(int id) const { return platform::DlgItem(&dialog, id); }
    QCheckBox *Box(int id) const { return platform::DlgItemAs<QCheckBox>(&dialog, id); }
    QLineEdit *Edit(int id) const { return platform::DlgItemAs<QLineEdit>(&dialog, id); }
    QComboBox *Languages() const { return platform::DlgItemAs<QComboBox>(&dialog, D::kLanguageId); }
    QLabel *Refusal() const { return platform::DlgItemAs<QLabel>(&dialog, D::kRefusalId); }
    // QAbstractButton covers both check boxes and push buttons, so one method clicks either.
    void Click(int id) { QTest::mouseClick(platform::DlgItemAs<QAbstractButton>(&dialog, id), Qt::LeftButton); }
    // Gives the checked ids in the order asked for, not the order clicked. Comparing the whole
    // list shows at once that the others of a group are off.
    std::vector<int> Checked(std::initializer_list<int> ids) const
    {
        std::vector<int> checked;
        for (const int id : ids)
            if (Box(id)->isChecked())
                checked.push_back(id);
        return checked;
    }
    // The ids stand in the order of the naming methods: odd 0, even 1, whole numbers 2, date 3.
    std::vector<int> NamingChecked() const { return Checked({D::kOddId, D::kEvenId, D::kIntegerId, D::kDateId}); }
    std::vector<int> OpenChecked() const { return Checked({D::kSystemOpenId, D::kSorelOpenId}); }
};

} // namespace

TEST(COPtionDlg, OpensWithTheValuesItWasGiven)
{
    // Some rows hold numbers that match no control, such as naming 7, open 5 or language 20. They
    // must leave the group unchecked or the list without a choice, not fall back to a default.
    const struct
    {
        int naming, open, language;
        bool ocr;
        std::vector<int> namingChecked, openChecked;
        // The row expected in the language list: -1 when none is chosen, -2 when the list and its
        // label are hidden because text recognition is not available.
        int languageRow;
    } rows[] = {
        {0, 0, 0, true, {D::kOddId}, {D::kSystemOpenId}, 0},
        {1, 1, 11, true, {D::kEvenId}, {D::kSorelOpenId}, 11},
        {2, 5, 20, true, {D::kIntegerId}, {}, -1},
        {3, -1, -1, true, {D::kDateId}, {}, -1},
        {7, 1, 4, false, {}, {D::kSorelOpenId}, -2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "naming " << row.naming << " open " << row.open << " language "
                                        << row.language);
        Options o(row.naming, row.open, row.language, row.ocr);
        EXPECT_EQ(o.dialog.windowTitle(), QStringLiteral("设置"));
        // Joined into one string so that a failure prints the controls concerned.
        EXPECT_EQ(testsupport::UnusableControls(&o.dialog).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(o.Edit(D::kSaveDirId)->text(), o.root);
        EXPECT_EQ(o.Edit(D::kPictureId)->text(), QStringLiteral("Picture"));
        EXPECT_EQ(o.Edit(D::kRecordId)->text(), QStringLiteral("Record"));
        EXPECT_EQ(o.NamingChecked(), row.namingChecked);
        EXPECT_EQ(o.OpenChecked(), row.openChecked);
        EXPECT_FALSE(o.Refusal()->isVisible());
        EXPECT_TRUE(o.Edit(D::kPictureId)->isVisible());
        EXPECT_TRUE(o.Item(D::kOkId)->isVisible());
        if (row.languageRow == -2) {
            EXPECT_FALSE(o.Languages()->isVisible());
            EXPECT_FALSE(o.Item(D::kLanguageLabelId)->isVisible());
        } else {
            EXPECT_TRUE(o.Languages()->isVisible());
            // Twelve entries take the indexes 0 to 11, which is why 20 and -1 choose nothing.
            ASSERT_EQ(o.Languages()->count(), 12);
            EXPECT_EQ(o.Languages()->itemText(0), QStringLiteral("简体中文"));
            EXPECT_EQ(o.Languages()->itemText(11), QStringLiteral("芬兰"));
            EXPECT_EQ(o.Languages()->currentIndex(), row.languageRow);
        }
        // Confirmed untouched, every value comes back as it was given.
        o.Click(D::kOkId);
        EXPECT_EQ(o.dialog.result(), QDialog::Accepted);
        // The given number survives even when no control shows it: 7 comes back although no naming
        // box was checked. The result can therefore not be read from the boxes alone.
        EXPECT_EQ(o.dialog.NamingMethod(), row.naming);
        EXPECT_EQ(o.dialog.OpenMethod(), row.open);
        EXPECT_EQ(o.dialog.LanguageIndex(), row.language);
    }
    // A fresh dialog, since those above were confirmed and closed. The names are what a screen
    // reader speaks for controls that have no text of their own.
    Options o;
    for (const int id : {D::kSaveDirId, D::kBrowseId, D::kPictureId, D::kRecordId, D::kOddId, D::kEvenId,
                         D::kIntegerId, D::kDateId, D::kSystemOpenId, D::kSorelOpenId, D::kLanguageId, D::kOkId,
                         D::kCancelId}) {
        SCOPED_TRACE(id);
        ASSERT_NE(o.Item(id), nullptr);
        EXPECT_FALSE(o.Item(id)->accessibleName().isEmpty());
    }
}

// The check boxes behave as two groups in which exactly one stays on. The test changes every kind
// of value, confirms, and expects the last state of each.
TEST(COPtionDlg, EachControlChangesItsValue)
{
    Options o(2, 1, 4);
    o.Click(D::kDateId);
    EXPECT_EQ(o.NamingChecked(), std::vector<int> {D::kDateId});
    o.Click(D::kDateId); // pressing the checked box leaves it checked
    EXPECT_EQ(o.NamingChecked(), std::vector<int> {D::kDateId});
    o.Click(D::kOddId);
    EXPECT_EQ(o.NamingChecked(), std::vector<int> {D::kOddId});
    o.Click(D::kSystemOpenId);
    EXPECT_EQ(o.OpenChecked(), std::vector<int> {D::kSystemOpenId});
    o.Click(D::kSystemOpenId);
    EXPECT_EQ(o.OpenChecked(), std::vector<int> {D::kSystemOpenId});
    o.Languages()->setFocus();
    // The list starts at index 4, so one step down gives 5, the language expected after
    // confirming.
    QTest::keyClick(o.Languages(), Qt::Key_Down);
    EXPECT_EQ(o.Languages()->currentIndex(), 5);

    // Typing into the save directory changes nothing; only 浏览 does, to a folder.
    QTest::keyClicks(o.Edit(D::kSaveDirId), QStringLiteral("typed"));
    EXPECT_EQ(o.Edit(D::kSaveDirId)->text(), o.root);
    // A folder that does not exist is turned down, and the directory stays as it was.
    o.picked = o.root + QStringLiteral("/missing");
    o.Click(D::kBrowseId);
    EXPECT_EQ(o.Edit(D::kSaveDirId)->text(), o.root);
    // An empty answer means the choice was cancelled.
    o.picked.clear();
    o.Click(D::kBrowseId);
    EXPECT_EQ(o.Edit(D::kSaveDirId)->text(), o.root);
    const QString other = testsupport::MakeTempFolder(QStringLiteral("other"));
    o.picked = other;
    o.Click(D::kBrowseId);
    EXPECT_EQ(o.Edit(D::kSaveDirId)->text(), other);
    // The chooser is offered the directory in force at that time. The first two answers were not
    // taken, so the third call still starts from root.
    EXPECT_EQ(o.asked, (QStringList {o.root, o.root, o.root}));

    o.Edit(D::kPictureId)->setText(QStringLiteral("Scans"));
    o.Edit(D::kRecordId)->setText(QStringLiteral("Films"));
    o.Click(D::kOkId);
    EXPECT_FALSE(o.dialog.isVisible());
    EXPECT_EQ(o.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(o.dialog.SaveDirectory(), other);
    EXPECT_EQ(o.dialog.PictureFolderName(), QStringLiteral("Scans"));
    EXPECT_EQ(o.dialog.RecordFolderName(), QStringLiteral("Films"));
    // Method 0 belongs to the odd box, the last one clicked; the date box chosen before it has no
    // effect.
    EXPECT_EQ(o.dialog.NamingMethod(), 0);
    EXPECT_EQ(o.dialog.OpenMethod(), 0);
    EXPECT_EQ(o.dialog.LanguageIndex(), 5);
}

// The shutter key is set by pressing it (a foot pedal sends its key the same way): the
// button shows the key it was given, waits for a key once clicked, and takes the first
// key that can be the shutter key; Esc or leaving the button keeps the key it had.
TEST(COPtionDlg, TheShutterKeyIsTheKeyPressedOnItsButton)
{
    Options o;
    // Options has already shown the dialog. It is hidden while the key is set, so that the key,
    // like the other values, is there before the dialog appears.
    o.dialog.hide();
    o.dialog.SetShutterKey(Qt::Key_F8);
    o.dialog.show();
    o.dialog.activateWindow();
    // The button's waiting state depends on focus, and a window has to be active for its controls
    // to have it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&o.dialog));
    auto *button = platform::DlgItemAs<QPushButton>(&o.dialog, D::kShutterKeyId);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("F8"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("拍照键"));
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(testsupport::UnusableControls(&o.dialog).join(QLatin1Char('\n')).toStdString(), "");

    o.Click(D::kShutterKeyId);
    EXPECT_NE(button->text(), QStringLiteral("F8")) << "it asks for a key";
    QTest::keyClick(button, Qt::Key_Escape);
    EXPECT_EQ(button->text(), QStringLiteral("F8"));
    EXPECT_TRUE(o.dialog.isVisible()) << "Esc ends the wait, not the dialog";

    // A new wait is needed, as Esc ended the last one. In this one Shift must leave the wait
    // running, and Tab must end it with F8 kept.
    o.Click(D::kShutterKeyId);
    QTest::keyPress(button, Qt::Key_Shift);   // a modifier alone is not taken
    QTest::keyClick(button, Qt::Key_Tab);     // nor is Tab: the focus moves on and the wait ends
    EXPECT_EQ(button->text(), QStringLiteral("F8"));
    // Tab ended the wait, so without this click Page Down would not be taken as the new key.
    o.Click(D::kShutterKeyId);
    QTest::keyClick(button, Qt::Key_PageDown); // the pedal
    // Built with QKeySequence because the native name of the key depends on the platform and its
    // language.
    EXPECT_EQ(button->text(), QKeySequence(Qt::Key_PageDown).toString(QKeySequence::NativeText));
    // Held down, the pedal repeats; the wait is over and the button is not pressed again.
    QTest::keyPress(button, Qt::Key_PageDown, Qt::NoModifier);
    // The getter gives the new key before the dialog is confirmed, and the repeated key press has
    // not changed it.
    EXPECT_EQ(o.dialog.ShutterKey(), int(Qt::Key_PageDown));

    o.Click(D::kOkId);
    EXPECT_EQ(o.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(o.dialog.ShutterKey(), int(Qt::Key_PageDown));
}

TEST(COPtionDlg, TheBarsCloseButtonConfirmsAndCancelEndsWithoutConfirming)
{
    {
        Options o;
        o.Edit(D::kPictureId)->setText(QStringLiteral("Scans"));
        // SendMessage is a direct call, so the result can be read on the next line without running
        // the event loop.
        platform::SendMessage(&o.dialog, msg::kWinBarAction, CXWinBar::kActionClose);
        EXPECT_EQ(o.dialog.result(), QDialog::Accepted);
        EXPECT_EQ(o.dialog.PictureFolderName(), QStringLiteral("Scans"));
    }
    {
        Options o;
        o.Edit(D::kPictureId)->setText(QStringLiteral("Scans"));
        o.Click(D::kCancelId);
        EXPECT_FALSE(o.dialog.isVisible());
        EXPECT_EQ(o.dialog.result(), QDialog::Rejected);
        // The getter answers with the value given at the start, although the edit box holds
        // "Scans": edits are taken over when the dialog is confirmed.
        EXPECT_EQ(o.dialog.PictureFolderName(), QStringLiteral("Picture"));
    }
    {
        // Esc neither confirms nor cancels.
        Options o;
        // A plain QDialog closes on Esc, so this holds just as long as the dialog keeps the key
        // from its base class.
        QTest::keyClick(&o.dialog, Qt::Key_Escape);
        EXPECT_TRUE(o.dialog.isVisible());
    }
}

TEST(COPtionDlg, ValuesThatCannotBeUsedAreRefusedInTheDialog)
{
    // Each text is put into one field and cannot name a folder directly below the save directory.
    // The long one has 256 characters, one more than the 255 bytes a file name may have on the
    // usual Linux file systems.
    const struct
    {
        const char *what;
        int field;
        QString text;
    } rows[] = {
        {"empty picture folder", D::kPictureId, QString()},
        {"dot", D::kPictureId, QStringLiteral(".")},
        {"dot dot recordings", D::kRecordId, QStringLiteral("..")},
        {"slash", D::kPictureId, QStringLiteral("a/b")},
        {"too long", D::kRecordId, QString(256, u'x')},
        {"a plain file of that name", D::kPictureId, QStringLiteral("plain")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Options o;
        // Present for all rows, though it matters to the last one: a folder cannot be made where a
        // file of that name stands.
        ASSERT_TRUE(testsupport::WriteFile(o.root + QStringLiteral("/plain"), "x"));
        o.Edit(row.field)->setText(row.text);
        o.Click(D::kOkId);
        EXPECT_TRUE(o.dialog.isVisible());
        EXPECT_TRUE(o.Refusal()->isVisible());
        EXPECT_FALSE(o.Refusal()->text().isEmpty());
        // A refused confirmation must not take over part of the input: both getters still give the
        // starting values.
        EXPECT_EQ(o.dialog.PictureFolderName(), QStringLiteral("Picture"));
        EXPECT_EQ(o.dialog.RecordFolderName(), QStringLiteral("Record"));
        // Put right, the same dialog confirms.
        o.Edit(row.field)->setText(QStringLiteral("Fixed"));
        o.Click(D::kOkId);
        EXPECT_FALSE(o.dialog.isVisible());
        EXPECT_EQ(o.dialog.result(), QDialog::Accepted);
    }
    // A save directory nobody can create files in.
    Options o;
    // The path goes through a plain file, so it can never be created, not even by root, for whom a
    // folder without write rights would be no obstacle.
    ASSERT_TRUE(testsupport::WriteFile(o.root + QStringLiteral("/plain"), "x"));
    // Built by hand because Options sets its own root as the save directory. That object serves
    // here just for its folder.
    D dialog;
    dialog.SetSaveDirectory(o.root + QStringLiteral("/plain/photos"));
    dialog.SetPictureFolderName(QStringLiteral("Picture"));
    dialog.SetRecordFolderName(QStringLiteral("Record"));
    dialog.show();
    QTest::mouseClick(platform::DlgItemAs<QPushButton>(&dialog, D::kOkId), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    // The refusal names the directory, so the user can tell which value to change.
    EXPECT_TRUE(platform::DlgItemAs<QLabel>(&dialog, D::kRefusalId)->text().contains(QStringLiteral("plain/photos")));
}

// On an English desktop every text of the dialog is English, a refusal included, and the
// values handed back are those a Chinese dialog hands back: the language is its row, the
// folder names are what was typed.
TEST(COPtionDlg, SpeaksEnglishAndHandsBackTheSameValues)
{
    // Installed before the dialog is made, because its texts are looked up while it is being
    // built.
    testsupport::EnglishInterface english;
    ASSERT_TRUE(english.Installed());
    Options o(2, 0, 4);
    EXPECT_EQ(o.dialog.windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(o.dialog.WinBar()->Title(), QStringLiteral("Settings"));
    EXPECT_EQ(o.Box(D::kIntegerId)->text(), QStringLiteral("All numbers"));
    EXPECT_EQ(o.Languages()->itemText(0), QStringLiteral("Simplified Chinese"));
    EXPECT_EQ(o.Languages()->itemText(11), QStringLiteral("Finnish"));
    EXPECT_EQ(o.Edit(D::kPictureId)->accessibleName(), QStringLiteral("Photo folder"));

    // Provokes a refusal on purpose, so that the searches below for Chinese texts and cut captions
    // cover its message as well.
    o.Edit(D::kPictureId)->clear();
    o.Click(D::kOkId);
    ASSERT_TRUE(o.Refusal()->isVisible());
    EXPECT_EQ(o.Refusal()->text(), QStringLiteral("Photo folder must not be empty."));
    const QStringList chinese = testsupport::ChineseTexts(&o.dialog);
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('\n')).toStdString();
    const QStringList cut = CutCaptions(&o.dialog);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();

    // A folder name is the user's own text and must come back untranslated. It is entered after
    // the search for Chinese texts, which it would otherwise disturb.
    o.Edit(D::kPictureId)->setText(QStringLiteral("照片"));
    o.Click(D::kDateId);
    o.Languages()->setCurrentIndex(11);
    o.Click(D::kOkId);
    EXPECT_EQ(o.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(o.dialog.PictureFolderName(), QStringLiteral("照片"));
    EXPECT_EQ(o.dialog.NamingMethod(), 3);
    EXPECT_EQ(o.dialog.LanguageIndex(), 11);
}

// Maximised and restored, the dialog comes back at its own size with every control in
// its place, so it never shrinks to an invisible window that blocks the main one.
TEST(COPtionDlg, KeepsItsShapeThroughMaximiseAndRestore)
{
    Options o;
    const QSize own = o.dialog.size();
    QList<QRect> places;
    // Direct children alone, since they are placed in the dialog's own coordinates. The parts
    // inside a combo box or a list are laid out by their parent.
    const QList<QWidget *> controls = o.dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *control : controls)
        places << control->geometry();
    // Guards the comparison below: a dialog that was tiny from the start would pass it without
    // proving anything.
    ASSERT_GT(own.height(), 200);
    // A second round catches a size that drifts a little with each change.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // One action serves both ways: the first message maximises and the next restores.
        platform::SendMessage(&o.dialog, msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
        ASSERT_TRUE(o.dialog.IsMaximised());
        platform::SendMessage(&o.dialog, msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
        ASSERT_FALSE(o.dialog.IsMaximised());
        EXPECT_EQ(o.dialog.size(), own);
        EXPECT_TRUE(o.dialog.isVisible());
        for (qsizetype i = 0; i < controls.size(); ++i) {
            // controls and places were filled in step, so index i means the same widget in both.
            // The title bar is left out of the comparison.
            if (controls[i] != o.dialog.WinBar()) {
                EXPECT_EQ(controls[i]->geometry(), places[i]) << controls[i]->objectName().toStdString();
            }
        }
    }
}

// Web pages and the camera: the box and the port come back as set, a port that cannot be
// used is refused in the dialog, and allowed sites are removed one by one from the list,
// by mouse or keyboard, and only when the dialog is confirmed.
TEST(COPtionDlg, WebPagesBoxPortAndAllowedSites)
{
    // The third site has a port, which is part of what is stored and handed back.
    const QStringList sites {QStringLiteral("https://a.example"), QStringLiteral("https://b.example"),
                             QStringLiteral("https://c.example:8443")};
    {
        Options o;
        EXPECT_FALSE(o.Box(D::kWebServiceId)->isChecked()) << "off unless set";
        // Nothing here has set a port, so this is the dialog's own default.
        EXPECT_EQ(o.Edit(D::kWebPortId)->text(), QStringLiteral("17395"));
        for (const int id : {D::kWebServiceId, D::kWebPortId, D::kOriginsId, D::kRemoveOriginId})
            EXPECT_FALSE(o.Item(id)->accessibleName().isEmpty()) << id;
        EXPECT_FALSE(o.Item(D::kRemoveOriginId)->isEnabled()) << "nothing chosen to remove";
    }
    // The row names give the limits: a port is usable from 1024 to 65535. Text that is no number
    // and an empty field are refused too.
    const struct
    {
        const char *what;
        QString port;
        bool accepted;
    } ports[] = {
        {"empty", QString(), false},     {"words", QStringLiteral("web"), false},
        {"below 1024", QStringLiteral("80"), false}, {"above 65535", QStringLiteral("70000"), false},
        {"negative", QStringLiteral("-1"), false},   {"a usable port", QStringLiteral("18000"), true},
    };
    for (const auto &row : ports) {
        SCOPED_TRACE(row.what);
        Options o;
        o.dialog.SetWebPort(17395);
        o.Edit(D::kWebPortId)->setText(row.port);
        o.Click(D::kOkId);
        // The dialog stays open exactly when the port is refused, and then the message shows.
        EXPECT_EQ(o.dialog.isVisible(), !row.accepted);
        EXPECT_EQ(o.Refusal()->isVisible(), !row.accepted);
        // After a refusal the getter still gives 17395, the port set before, and not what was
        // typed.
        EXPECT_EQ(o.dialog.WebPort(), row.accepted ? row.port.toInt() : 17395);
    }
    {
        D dialog;
        dialog.SetSaveDirectory(testsupport::MakeTempFolder(QStringLiteral("options-web")));
        dialog.SetPictureFolderName(QStringLiteral("Picture"));
        dialog.SetRecordFolderName(QStringLiteral("Record"));
        dialog.SetWebService(true);
        dialog.SetWebPort(17400);
        // The sites must be in place before the dialog is shown, which rules out Options, as its
        // constructor shows the dialog.
        dialog.SetAllowedOrigins(sites);
        dialog.show();
        auto *list = platform::DlgItemAs<QListWidget>(&dialog, D::kOriginsId);
        auto *remove = platform::DlgItemAs<QPushButton>(&dialog, D::kRemoveOriginId);
        EXPECT_TRUE(platform::DlgItemAs<QCheckBox>(&dialog, D::kWebServiceId)->isChecked());
        ASSERT_EQ(list->count(), 3);
        list->setFocus();
        // No row is current at first, so one press of the down key lands on row 0.
        QTest::keyClick(list, Qt::Key_Down); // the keyboard chooses a site
        ASSERT_EQ(list->currentRow(), 0);
        ASSERT_TRUE(remove->isEnabled());
        QTest::mouseClick(remove, Qt::LeftButton);
        // The first site is gone and the rows have moved up: row 1 is now the third site,
        // c.example, and b.example is the one that stays.
        list->setCurrentRow(1);
        remove->setFocus();
        // The space key presses the button that has the focus, which covers removal without a
        // mouse.
        QTest::keyClick(remove, Qt::Key_Space);
        EXPECT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), sites[1]);
        auto *box = platform::DlgItemAs<QCheckBox>(&dialog, D::kWebServiceId);
        // A check box reacts over its square and its text. A click in the middle of a wide box
        // could fall beside both.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); // on its square
        QTest::mouseClick(platform::DlgItemAs<QPushButton>(&dialog, D::kOkId), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.WebService());
        EXPECT_EQ(dialog.WebPort(), 17400);
        // The removed sites are listed in the order they were removed, and the one kept is not
        // among them.
        EXPECT_EQ(dialog.RemovedOrigins(), (QStringList {sites[0], sites[2]}));
    }
    {
        // Removed, then cancelled: nothing is removed.
        D dialog;
        dialog.SetSaveDirectory(testsupport::MakeTempFolder(QStringLiteral("options-cancel")));
        dialog.SetPictureFolderName(QStringLiteral("Picture"));
        dialog.SetRecordFolderName(QStringLiteral("Record"));
        dialog.SetAllowedOrigins(sites);
        dialog.show();
        platform::DlgItemAs<QListWidget>(&dialog, D::kOriginsId)->setCurrentRow(0);
        QTest::mouseClick(platform::DlgItemAs<QPushButton>(&dialog, D::kRemoveOriginId), Qt::LeftButton);
        QTest::mouseClick(platform::DlgItemAs<QPushButton>(&dialog, D::kCancelId), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // The removal showed in the list, but cancelling must report none, so the caller can act
        // on RemovedOrigins without undoing anything.
        EXPECT_TRUE(dialog.RemovedOrigins().isEmpty());
    }
}
