// The program's own controls as screen readers and desktop automation reach them
// (through Qt's accessibility interfaces, as the desktop's bridge does) and as the
// keyboard reaches them.
#include "MessageRecorder.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "widgets/CDSButton.h"
#include "widgets/CTabCellView.h"
#include "widgets/CTabManager.h"
#include "widgets/CToolCellButton.h"
#include "widgets/FontSubstitutes.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QImage Solid(QColor colour, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Qt keeps the interface in its own cache, so callers must not delete it. The check here does not
// stop the test and null may be returned, so callers assert before using the result.
QAccessibleInterface *Accessible(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(iface, nullptr);
    return iface;
}

// A control without an action interface counts as not pressable. The first operand keeps the
// second from calling through null.
bool CanPress(QAccessibleInterface *iface)
{
    return iface->actionInterface() &&
           iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// A failed ASSERT leaves only this function, not the calling test. A control that cannot be
// pressed must still have an action interface, or Press itself fails.
void Press(QAccessibleInterface *iface)
{
    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// A row of three tool cells, as a tool bar holds them; the middle one's command is off.
struct CellRow
{
    // The bar is the parent of the cells: it deletes them and records the messages they send.
    MessageRecorder bar;
    CToolCellButton *cells[3];

    CellRow()
    {
        bar.resize(300, 80);
        const char *names[] = {"影像采集", "左旋", "右旋"};
        for (int i = 0; i < 3; ++i) {
            cells[i] = new CToolCellButton(&bar);
            cells[i]->setGeometry(10 + 60 * i, 10, 48, 48);
            cells[i]->SetPictures(Solid(Qt::darkBlue, 48, 48), Solid(Qt::blue, 48, 48), Solid(Qt::black, 48, 48));
            cells[i]->setAccessibleName(QString::fromUtf8(names[i]));
            cells[i]->setAccessibleDescription(QString::fromUtf8(names[i]));
        }
        // Switched off through SetCommandEnabled and not setEnabled: the cell reports itself as
        // disabled and ignores a press, yet the arrow keys still stop on it.
        cells[1]->SetCommandEnabled(false);
        bar.show();
        // A widget has the keyboard focus only while its window is the active one, so the hasFocus
        // checks depend on this.
        QApplication::setActiveWindow(&bar);
    }
    // The cells share one recorder, so a release is matched to its cell by the address in wparam.
    int Releases(const CToolCellButton *cell) const
    {
        int n = 0;
        for (const platform::Message &m : bar.messages)
            n += m.id == msg::kToolCellReleased && m.wparam == reinterpret_cast<intptr_t>(cell);
        return n;
    }
};

} // namespace

TEST(Accessibility, PictureButtonsArePushButtonsWhosePressIsAClick)
{
    CellRow row;
    MessageRecorder window;
    auto *close = new CDSButton(&window, 12347);
    close->SetPictures(Solid(Qt::red, 20, 20), Solid(Qt::green, 20, 20), Solid(Qt::blue, 20, 20));
    close->setAccessibleName(QStringLiteral("关闭"));
    // No accessible description is set on these two buttons, so the description checked below has
    // to come from the tool tip. The tool cells set theirs explicitly.
    close->setToolTip(QStringLiteral("关闭"));
    auto *off = new CDSButton(&window, 12346);
    off->SetPictures(Solid(Qt::red, 20, 20), Solid(Qt::green, 20, 20), Solid(Qt::blue, 20, 20));
    off->setAccessibleName(QStringLiteral("最小化"));
    off->setToolTip(QStringLiteral("最小化"));
    off->setEnabled(false);
    window.show();

    struct Row
    {
        const char *what;
        QWidget *control;
        const char *name;
        bool pressable;
        // Counts the clicks received so far. Both picture buttons report to the same window and
        // share one count, so the loop compares the values before and after a press instead of a
        // total.
        std::function<int()> clicks;
    };
    const Row rows[] = {
        {"a tool cell", row.cells[0], "影像采集", true, [&] { return row.Releases(row.cells[0]); }},
        {"a cell whose command is off", row.cells[1], "左旋", false, [&] { return row.Releases(row.cells[1]); }},
        {"a window bar button", close, "关闭", true, [&] { return window.Count(msg::kButtonClicked); }},
        {"a disabled picture button", off, "最小化", false, [&] { return window.Count(msg::kButtonClicked); }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        QAccessibleInterface *iface = Accessible(r.control);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Button);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(r.name));
        EXPECT_EQ(iface->text(QAccessible::Description), QString::fromUtf8(r.name)) << "the tip";
        EXPECT_EQ(iface->state().disabled, !r.pressable);
        EXPECT_EQ(CanPress(iface), r.pressable);
        const int before = r.clicks();
        // Controls that cannot be pressed are pressed as well: the action must then do nothing,
        // and the count must stay as it was.
        Press(iface);
        EXPECT_EQ(r.clicks(), before + (r.pressable ? 1 : 0));
    }
    // Only the enabled button may have clicked. The ASSERT also ensures that the list is not empty
    // before back() is called.
    ASSERT_EQ(window.Count(msg::kButtonClicked), 1);
    EXPECT_EQ(window.messages.back().wparam, 12347) << "the click carries the button's number";
}

TEST(Accessibility, TheKeyboardReachesAndPressesTheCellsOfARow)
{
    CellRow row;
    row.cells[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(row.cells[0]->hasFocus());
    QTest::keyClick(row.cells[0], Qt::Key_Right);
    EXPECT_TRUE(row.cells[1]->hasFocus());
    // This key goes to the cell whose command is off, so such a cell must also pass the focus on.
    QTest::keyClick(row.cells[1], Qt::Key_Right);
    EXPECT_TRUE(row.cells[2]->hasFocus());
    QTest::keyClick(row.cells[2], Qt::Key_Right);
    EXPECT_TRUE(row.cells[2]->hasFocus()) << "the last cell keeps the focus";
    // The focus is on the last cell at this point, so hiding the middle one does not move it. Left
    // must then go from cell 2 straight to cell 0.
    row.cells[1]->hide();
    QTest::keyClick(row.cells[2], Qt::Key_Left);
    EXPECT_TRUE(row.cells[0]->hasFocus()) << "a hidden cell is passed over";

    // The focus is on cell 0 after the moves above. Press and release are sent separately so that
    // the pressed state can be seen in between; the message is counted after the release.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        const int before = row.Releases(row.cells[0]);
        QTest::keyPress(row.cells[0], key);
        EXPECT_EQ(row.cells[0]->State(), CToolCellButton::kPressed);
        QTest::keyRelease(row.cells[0], key);
        EXPECT_EQ(row.Releases(row.cells[0]), before + 1);
    }
}

TEST(Accessibility, TheFocusMarkShowsOnlyForAFocusFromTheKeyboard)
{
    CellRow row;
    CToolCellButton *cell = row.cells[0];
    // The mark is a dotted white frame along the edge; the pictures are blue there.
    const auto marked = [cell] {
        // Scans the leftmost column from row 5 to 39, away from the corners. The frame is dotted,
        // so a single white pixel is enough.
        const QImage shot = cell->grab().toImage();
        for (int y = 5; y < 40; ++y)
            if (shot.pixel(0, y) == qRgb(255, 255, 255))
                return true;
        return false;
    };
    EXPECT_FALSE(marked());
    cell->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(cell->hasFocus());
    EXPECT_FALSE(marked()) << "a mouse user sees the cell as always";
    // Moves the focus away first. Setting it again on a cell that already has it would bring no
    // new focus event, and the Tab reason would go unnoticed.
    row.cells[2]->setFocus(Qt::MouseFocusReason);
    cell->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(marked());
    row.cells[2]->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(marked()) << "gone with the focus";
}

TEST(Accessibility, ATabStripIsAListOfPageTabsSelectedByTheirPress)
{
    InstallFontSubstitutes();
    QWidget window;
    window.resize(400, 300);
    auto *strip = new CTabManager(&window);
    strip->setGeometry(0, 0, 400, 300);
    // The page with the empty caption gets no tab, so tab and page numbers part after it: tabs 0,
    // 1 and 2 belong to pages 0, 1 and 3.
    const char *captions[] = {"预览", "属性", "", "条码识别"};
    std::vector<CTabCellView *> pages;
    for (const char *caption : captions) {
        auto *page = new CTabCellView;
        page->SetCaption(QString::fromUtf8(caption));
        // The strip takes ownership of the page. The pointers kept in pages are only for looking
        // at them and must not be deleted.
        pages.push_back(strip->AddPage(std::unique_ptr<CTabCellView>(page)));
    }
    window.show();
    strip->grab(); // lays the tabs out, as the first paint does

    QAccessibleInterface *list = Accessible(strip);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    // At least three, not exactly three, because the list has further children after the tabs.
    // Must be ASSERT, as the loop below calls child(i).
    ASSERT_GE(list->childCount(), 3);
    const char *shown[] = {"预览", "属性", "条码识别"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface *tab = list->child(i);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), QString::fromUtf8(shown[i]));
        EXPECT_EQ(tab->state().selected, i == 0);
        EXPECT_EQ(tab->parent(), list);
        // indexOfChild must be the inverse of child, so that a client can find its way back from a
        // tab to its place in the list.
        EXPECT_EQ(list->indexOfChild(tab), i);
        EXPECT_TRUE(tab->rect().isValid());
    }
    // The pages' own controls follow the tabs.
    EXPECT_EQ(list->child(3)->object(), pages[0]);

    // Child 2 is the third visible tab, which belongs to page 3 because page 2 has none.
    Press(list->child(2));
    EXPECT_EQ(strip->Current(), 3);
    EXPECT_EQ(pages[3]->geometry(), strip->PageArea());
    // A page that is not current is given an empty geometry, while the current one fills PageArea.
    EXPECT_TRUE(pages[0]->geometry().isEmpty());
    EXPECT_TRUE(list->child(2)->state().selected);
    EXPECT_FALSE(list->child(0)->state().selected);

    // The keyboard: Left and Right go from tab to tab, past pages without one.
    strip->setFocus(Qt::TabFocusReason);
    // From page 3 the step goes to page 1, as page 2 has no tab to stop on.
    QTest::keyClick(strip, Qt::Key_Left);
    EXPECT_EQ(strip->Current(), 1);
    QTest::keyClick(strip, Qt::Key_Left);
    EXPECT_EQ(strip->Current(), 0);
    // At the first tab Left changes nothing; the selection does not wrap round to the last one.
    QTest::keyClick(strip, Qt::Key_Left);
    EXPECT_EQ(strip->Current(), 0);
    QTest::keyClick(strip, Qt::Key_Right);
    EXPECT_EQ(strip->Current(), 1);
    EXPECT_EQ(pages[1]->geometry(), strip->PageArea());
}
