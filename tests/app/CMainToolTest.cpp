/*
 * Drives the tool bar with a recording owner in place of the main window and checks where the
 * cells stand, what a click sends and which pictures the cells carry. MainBar sizes the bar, adds
 * its eight cells and shows them; input then goes to a cell's button, and the bar's answer is in
 * Owner::messages by the time the input call returns. Clearing that list before an input ties its
 * contents to that input. The last test compares pictures prepared ahead with those made while the
 * cells are added.
 */
#include "app/CMainTool.h"
#include "platform/Messages.h"
#include "widgets/CDSTipCtrl.h"
#include "widgets/CToolCellButton.h"

#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The main window's place: keeps every command the bar sends it.
class Owner : public QWidget, public platform::MessageTarget
{
public:
    intptr_t OnMessage(const platform::Message &message) override
    {
        messages.push_back(message);
        return 0;
    }
    std::vector<platform::Message> messages;
};

// The bar as the main window sets it up.
struct MainBar
{
    Owner owner;
    // A child of owner, which deletes it as Qt parents do, so the fixture needs no destructor of
    // its own.
    CMainTool *bar = new CMainTool(&owner);
    MainBar()
    {
        owner.resize(900, 100);
        // The sizes and margins are set before AddCommandCells, so the cells are made and placed
        // with these values from the start.
        bar->SetCellSize(60);
        bar->SetBarHeight(85);
        bar->SetLeftMargin(30);
        bar->SetTopMargin(6);
        bar->setGeometry(0, 0, 900, 85);
        bar->AddCommandCells();
        owner.show();
    }
    std::vector<int> VisibleLefts() const
    {
        std::vector<int> lefts;
        for (int i = 0; i < bar->CellCount(); ++i)
            if (bar->Cell(i).IsVisible())
                lefts.push_back(bar->Cell(i).Button()->x());
        return lefts;
    }
};

TEST(CMainTool, EightCellsInOrderInOneRowAndTheCardCellCanStepOut)
{
    MainBar m;
    EXPECT_EQ(m.bar->BarHeight(), 85);
    const QStringList captions{QStringLiteral("打开工作目录"), QStringLiteral("左旋"), QStringLiteral("右旋"),
                               QStringLiteral("影像采集"), QStringLiteral("PDF合成"), QStringLiteral("二代身份证读卡器"),
                               QStringLiteral("工作区域切换"), QStringLiteral("设置")};
    const std::vector<int> commands{15, 2, 3, 0, 13, 12, 16, 14};
    ASSERT_EQ(m.bar->CellCount(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const CToolCell &cell = m.bar->Cell(i);
        EXPECT_EQ(cell.CommandId(), commands[size_t(i)]);
        EXPECT_EQ(cell.Button()->accessibleName(), captions[i]);
        EXPECT_EQ(m.bar->Tips().ToolText(cell.Button()), captions[i]);
        // A cell of 60 and a step of 70 leave a gap of 10 after the left margin of 30: cell 0
        // starts at 30, cell 5 at 380, cell 7 at 520.
        EXPECT_EQ(cell.Button()->geometry(), QRect(30 + 70 * i, 6, 60, 60));
        EXPECT_FALSE(cell.Button()->Picture(CToolCellButton::kNormal).isNull());
        EXPECT_EQ(cell.Button()->Picture(CToolCellButton::kHover).size(), QSize(60, 60));
    }

    // Hiding changes places, not indexes: the card cell stays number 5, while cell 6 moves from
    // 450 to 380 and cell 7 from 520 to 450.
    m.bar->SetIdCardCellVisible(false);
    EXPECT_TRUE(m.bar->Cell(5).Button()->isHidden());
    EXPECT_EQ(m.bar->Cell(6).Button()->x(), 380) << "the workspace cell takes the card cell's place";
    EXPECT_EQ(m.bar->Cell(7).Button()->x(), 450);
    EXPECT_EQ(m.VisibleLefts(), (std::vector<int>{30, 100, 170, 240, 310, 380, 450}));
    m.bar->SetIdCardCellVisible(true);
    EXPECT_FALSE(m.bar->Cell(5).Button()->isHidden());
    EXPECT_EQ(m.bar->Cell(7).Button()->x(), 520);
}

TEST(CMainTool, AClickOnACellSendsItsCommandAndNothingElseDoes)
{
    MainBar m;
    for (int i = 0; i < m.bar->CellCount(); ++i) {
        SCOPED_TRACE(i);
        m.owner.messages.clear();
        QTest::mouseClick(m.bar->Cell(i).Button(), Qt::LeftButton, {}, QPoint(30, 30));
        ASSERT_EQ(m.owner.messages.size(), 1u);
        EXPECT_EQ(m.owner.messages[0].id, msg::kCommand);
        EXPECT_EQ(m.owner.messages[0].wparam, msg::kCommandToolCell);
        EXPECT_EQ(m.owner.messages[0].lparam, m.bar->Cell(i).CommandId());
    }

    // The keyboard reaches the cells too: the space bar on the focused cell.
    m.owner.messages.clear();
    // Focus is set by hand because the cells take it from the Tab key only, not from a click.
    m.bar->Cell(3).Button()->setFocus();
    QTest::keyClick(m.bar->Cell(3).Button(), Qt::Key_Space);
    ASSERT_EQ(m.owner.messages.size(), 1u);
    EXPECT_EQ(m.owner.messages[0].lparam, m.bar->Cell(3).CommandId());
    EXPECT_EQ(m.bar->Cell(3).Button()->focusPolicy(), Qt::TabFocus);

    // A release that belongs to no cell, and a release outside the button.
    m.owner.messages.clear();
    // A real button and a child of the bar, but held by no cell, so looking up its address among
    // the cells must find nothing.
    CToolCellButton stranger(m.bar);
    platform::SendMessage(m.bar, msg::kToolCellReleased, reinterpret_cast<intptr_t>(&stranger));
    QTest::mousePress(m.bar->Cell(0).Button(), Qt::LeftButton, {}, QPoint(30, 30));
    // The button is 60 wide, so x = 90 lies outside it and the press is abandoned.
    QTest::mouseRelease(m.bar->Cell(0).Button(), Qt::LeftButton, {}, QPoint(90, 30));
    EXPECT_TRUE(m.owner.messages.empty());

    // A disabled cell looks like the others but its clicks go nowhere.
    const QImage picture = m.bar->Cell(0).Button()->Picture(CToolCellButton::kNormal);
    ASSERT_TRUE(m.bar->AddToolCell(picture, picture, picture, QStringLiteral("停用"), 99, {}, 1, true));
    QTest::mouseClick(m.bar->Cell(8).Button(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(m.owner.messages.empty());
    EXPECT_EQ(m.bar->Cell(8).Button()->x(), 30 + 70 * 8);
}

} // namespace

TEST(CMainTool, PicturesMadeAheadAreThePicturesMadeInPlaceAtTheCellSizeOfTheBar)
{
    MainBar inPlace;
    // With 60 the prepared pictures fit the bar; with 48 they have the wrong size when the cells
    // are added and must not be used. Both rounds have to end with the same pictures as the bar
    // that prepared nothing.
    for (const int preparedSize : {60, 48}) {
        SCOPED_TRACE(preparedSize);
        Owner owner;
        auto *bar = new CMainTool(&owner);
        bar->SetCellSize(preparedSize);
        bar->PrepareCellPictures();
        bar->SetCellSize(60); // a size changed after the start is made again in place
        bar->AddCommandCells();
        ASSERT_EQ(bar->CellCount(), 8);
        for (int i = 0; i < 8; ++i)
            for (const auto kind : {CToolCellButton::kNormal, CToolCellButton::kHover, CToolCellButton::kPressed}) {
                SCOPED_TRACE(i);
                EXPECT_EQ(bar->Cell(i).Button()->Picture(kind), inPlace.bar->Cell(i).Button()->Picture(kind));
            }
    }
}
