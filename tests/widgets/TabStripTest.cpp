/*
 * Checks the tab strips CTabManager and CTabManager1 and the pages they hold. Most strip behaviour
 * runs through the TabStrips fixture, once per family, with StripUnderTest hiding how pages are
 * added and tabs are found. Tab rectangles are computed while painting, so a test that adds or
 * deletes a page grabs the strip before it looks at the tabs or clicks them. Separate tests cover
 * page creation by name, dialog pages with their message target, and the scroll bars of a page.
 */
#include "MessageRecorder.h"
#include "platform/DialogTemplate.h"
#include "widgets/CTabCellView.h"
#include "widgets/CTabCellView1.h"
#include "widgets/CTabManager.h"
#include "widgets/CTabManager1.h"
#include "widgets/CTabPageFactory.h"
#include "widgets/DrawStyle.h"
#include "widgets/FontSubstitutes.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Replaces the activation hook with one that only logs the page index, oldest first, so tests can
// see which activations a click or a layout caused.
template <class Strip> class RecordingStrip : public Strip
{
public:
    using Strip::Strip;
    void OnTabActivated(int index) override { activated.push_back(index); }
    std::vector<int> activated;
};

class Page : public CTabCellView
{
};

class DialogPage : public CTabCellView1
{
public:
    int TemplateId() const override { return 145; }
    int built = 0;

protected:
    // Counting the calls lets a test prove that adding the page initialises it exactly once.
    void OnInitDialog() override { ++built; }
};

int CaptionWidth(const QString &caption)
{
    InstallFontSubstitutes();
    // The style picks its font through a painter, and a painter needs a device, so a one-pixel
    // image serves. Measuring here, apart from the strip, gives the tests their own expected tab
    // widths.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    QPainter painter(&scratch);
    DrawStyle style;
    SelectStyleFont(style, painter);
    return QFontMetrics(*style.styleFont).horizontalAdvance(caption);
}

// The same checks run on both strip families through this little adaptor.
struct StripUnderTest
{
    std::function<CTabStrip *()> strip;
    // Hands out a reference to the strip's own log, so a test can clear it before the action it
    // wants to observe.
    std::function<std::vector<int> &()> activated;
    std::function<QWidget *(const QString &caption)> addPage;
    std::function<QRect(int)> tabRect;
};

StripUnderTest MakeStrip(bool dialogPages, QWidget *parent)
{
    if (dialogPages) {
        auto *strip = new RecordingStrip<CTabManager1>(parent);
        // The return type must be spelled out: a lambda's deduced type would drop the reference
        // and return a copy of the log.
        return {[=] { return strip; }, [=]() -> std::vector<int> & { return strip->activated; },
                [=](const QString &caption) {
                    // This family takes a finished page, so the caption is set before the page is
                    // added; CTabManager creates the page itself and the caption follows.
                    auto *page = new DialogPage;
                    page->SetCaption(caption);
                    return strip->AddPage(page);
                },
                [=](int i) { return strip->Page(i)->TabRect(); }};
    }
    auto *strip = new RecordingStrip<CTabManager>(parent);
    return {[=] { return strip; }, [=]() -> std::vector<int> & { return strip->activated; },
            [=](const QString &caption) {
                auto *page = strip->template AddPage<Page>();
                page->SetCaption(caption);
                return page;
            },
            [=](int i) { return strip->Page(i)->TabRect(); }};
}

} // namespace

// The parameter is true for CTabManager1 with dialog pages and false for CTabManager with window
// pages.
class TabStrips : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        InstallFontSubstitutes();
        parent.resize(400, 300);
        s = MakeStrip(GetParam(), &parent);
        // Sized before the pages are added. With a 30 pixel header, the 200 pixel height leaves
        // 170 for the current page, the figure the tests expect.
        s.strip()->setGeometry(0, 0, 300, 200);
        first = s.addPage(QStringLiteral("预览"));
        second = s.addPage(QStringLiteral("属性"));
        parent.show();
        image = s.strip()->grab().toImage(); // painting lays the tabs out
    }
    MessageRecorder parent;
    StripUnderTest s;
    QWidget *first = nullptr;
    QWidget *second = nullptr;
    QImage image;
};

TEST_P(TabStrips, TabsAreMeasuredFromTheCaptionsAndOnlyTheCurrentIsHighlighted)
{
    const int w1 = CaptionWidth(QStringLiteral("预览"));
    const int w2 = CaptionWidth(QStringLiteral("属性"));
    // A tab is its caption plus 20 pixels, and QRect's corner points are inclusive, hence the -1.
    // With a caption 24 wide, tab 0 covers columns 0 to 43 and tab 1 starts at 44.
    EXPECT_EQ(s.tabRect(0), QRect(QPoint(0, 1), QPoint(w1 + 20 - 1, 24)));
    EXPECT_EQ(s.tabRect(1), QRect(QPoint(w1 + 20, 1), QPoint(w1 + 20 + w2 + 20 - 1, 24)));
    EXPECT_EQ(s.strip()->HeaderArea(), QRect(QPoint(0, 0), QPoint(w1 + w2 + 40 - 1, 29)));
    // The lavender box sits in the current tab only; a pixel near its right end, clear
    // of the glowing text, shows it.
    EXPECT_EQ(image.pixel(w1 + 14, 12), qRgb(230, 230, 255));
    EXPECT_NE(image.pixel(w1 + 20 + w2 + 14, 12), qRgb(230, 230, 255));
    // Column 250 is past both tabs as long as the two captions total at most 210 pixels, so only
    // the background is sampled.
    EXPECT_EQ(image.pixel(250, 0), qRgb(180, 220, 255)) << "the header band is the glass gradient";
    EXPECT_EQ(image.pixel(250, 15), qRgb(90, 110, 127));
}

TEST_P(TabStrips, FirstPageIsShownAtOnceBelowTheHeader)
{
    EXPECT_EQ(s.strip()->Current(), 0);
    EXPECT_EQ(first->geometry(), QRect(0, 30, 300, 170));
    // Pages that are not current are collapsed to an empty rectangle, so the tests look at
    // geometry and not at visibility.
    EXPECT_TRUE(second->geometry().isEmpty());
    EXPECT_FALSE(s.activated().empty());
    // Only the last entry is fixed; how often the set-up activates the page is left open.
    EXPECT_EQ(s.activated().back(), 0);
}

TEST_P(TabStrips, ClickingATabShowsItsPageAndHidesTheOthers)
{
    // Drops the activations logged during set-up, so the log below holds only what the click
    // caused.
    s.activated().clear();
    const QRect tab = s.tabRect(1);
    QTest::mouseClick(s.strip(), Qt::LeftButton, {}, tab.center());
    EXPECT_EQ(s.strip()->Current(), 1);
    EXPECT_EQ(second->geometry(), QRect(0, 30, 300, 170));
    EXPECT_EQ(first->geometry(), QRect(0, 0, 0, 0));
    EXPECT_EQ(s.activated(), std::vector<int>{1});
    const QImage after = s.strip()->grab().toImage();
    EXPECT_EQ(after.pixel(tab.right() - 5, 12), qRgb(230, 230, 255));
    EXPECT_NE(after.pixel(s.tabRect(0).right() - 5, 12), qRgb(230, 230, 255));
}

TEST_P(TabStrips, ClicksOutsideTheTabsChangeNothing)
{
    s.activated().clear();
    // The points lie right of the last tab, in the header strip below the tabs (they end at row
    // 24, the header at 29), and down in the page area.
    const QPoint outside[] = {QPoint(s.tabRect(1).right() + 5, 12), QPoint(s.tabRect(1).center().x(), 26),
                              QPoint(10, 100)};
    for (const QPoint &p : outside) {
        // Packs both coordinates into one number for the trace: (10, 100) shows as 10100.
        SCOPED_TRACE(p.x() * 1000 + p.y());
        QTest::mouseClick(s.strip(), Qt::LeftButton, {}, p);
        EXPECT_EQ(s.strip()->Current(), 0);
        EXPECT_TRUE(s.activated().empty());
    }
}

TEST_P(TabStrips, ResizingLaysTheCurrentPageOutAgain)
{
    QTest::mouseClick(s.strip(), Qt::LeftButton, {}, s.tabRect(1).center());
    s.strip()->resize(380, 260);
    EXPECT_EQ(second->geometry(), QRect(0, 30, 380, 230));
    EXPECT_TRUE(first->geometry().isEmpty());
}

TEST_P(TabStrips, LayoutOutOfRangeDoesNothing)
{
    s.activated().clear();
    // With two pages, 2 is the first index past the end.
    for (int index : {-1, 2, 99}) {
        SCOPED_TRACE(index);
        s.strip()->Layout(index);
        EXPECT_TRUE(s.activated().empty());
        EXPECT_EQ(first->geometry(), QRect(0, 30, 300, 170));
    }
}

TEST_P(TabStrips, PageWithoutCaptionGetsNoTab)
{
    QWidget *third = s.addPage(QString());
    QWidget *fourth = s.addPage(QStringLiteral("条码"));
    s.strip()->grab();
    // A page without a caption keeps its index but takes no room, so tab 3 starts right where tab
    // 1 ends.
    EXPECT_EQ(s.tabRect(2), QRect(0, 0, 0, 0));
    EXPECT_EQ(s.tabRect(3).left(), s.tabRect(1).right() + 1);
    QTest::mouseClick(s.strip(), Qt::LeftButton, {}, s.tabRect(3).center());
    EXPECT_EQ(s.strip()->Current(), 3);
    EXPECT_FALSE(fourth->geometry().isEmpty());
    EXPECT_TRUE(third->geometry().isEmpty());
}

TEST_P(TabStrips, EnterIsSwallowed)
{
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // A new event counts as accepted, so it is ignored first; otherwise the check would pass even
    // if the strip did nothing.
    enter.ignore();
    QApplication::sendEvent(s.strip(), &enter);
    EXPECT_TRUE(enter.isAccepted());
}

TEST_P(TabStrips, ADeletedPageIsSkipped)
{
    // Deleted behind the strip's back. The second page moves to the left end on the next paint but
    // keeps index 1, as indexes are not renumbered.
    delete first;
    s.strip()->grab();
    QTest::mouseClick(s.strip(), Qt::LeftButton, {}, QPoint(3, 12));
    EXPECT_EQ(s.strip()->Current(), 1) << "the remaining page's tab moved to the left end";
    s.strip()->resize(320, 220);
    EXPECT_EQ(second->geometry(), QRect(0, 30, 320, 190));
}

INSTANTIATE_TEST_SUITE_P(BothFamilies, TabStrips, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "DialogPages" : "WindowPages"; });

TEST(CTabManager, PagesAreMadeByKindAndNumberedInOrder)
{
    MessageRecorder parent;
    CTabManager strip(&parent);
    strip.resize(200, 100);
    CTabPageFactory::Register<Page>(QStringLiteral("TestPage"));
    EXPECT_TRUE(CTabPageFactory::IsRegistered(QStringLiteral("TestPage")));
    // An unknown name must add nothing, which is why the first real page below still gets
    // kFirstPageId.
    EXPECT_EQ(strip.AddPage(QStringLiteral("NoSuchPage")), nullptr);
    EXPECT_EQ(strip.PageCount(), 0);
    CTabCellView *a = strip.AddPage(QStringLiteral("TestPage"));
    CTabCellView *b = strip.AddPage(QStringLiteral("TestPage"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(platform::DlgItemId(a), CTabManager::kFirstPageId);
    EXPECT_EQ(platform::DlgItemId(b), CTabManager::kFirstPageId + 1);
    EXPECT_EQ(a->parentWidget(), &strip);
    EXPECT_FALSE(a->IsOwnerPainted());
    EXPECT_EQ(strip.AddPage(std::unique_ptr<CTabCellView>()), nullptr);
    // Registering a null maker removes the entry, so the name does not stay known to tests that
    // run later in the same process.
    CTabPageFactory::Register(QStringLiteral("TestPage"), nullptr);
    EXPECT_FALSE(CTabPageFactory::IsRegistered(QStringLiteral("TestPage")));
}

TEST(CTabManager1, PagesAreBuiltOnceAndGetTheTarget)
{
    // Declared before the strip, so both outlive it and the page's target pointer stays valid
    // until the strip is gone.
    MessageRecorder parent, target;
    CTabManager1 strip(&parent);
    strip.resize(200, 100);
    auto *page = new DialogPage;
    CTabCellView1 base;
    EXPECT_EQ(base.TemplateId(), 117);
    EXPECT_EQ(page->TemplateId(), 145);
    EXPECT_EQ(strip.AddPage(page), page);
    EXPECT_EQ(strip.AddPage(nullptr), nullptr);
    EXPECT_EQ(page->built, 1);
    EXPECT_EQ(page->parentWidget(), &strip);
    // The strip itself is never shown, so isVisible would be false here; isHidden tells only
    // whether the page was left hidden.
    EXPECT_FALSE(page->isHidden());
    // The target is set after the page was added, so it has to reach pages already in the strip.
    strip.SetTarget(&target);
    EXPECT_EQ(page->Target(), &target);
}

namespace {

// A page that answers line requests by moving ten units and records every request.
class ScrollingPage : public CTabCellView
{
public:
    std::vector<ScrollRequest> requests;

protected:
    void OnScroll(Qt::Orientation orientation, ScrollRequest request, int) override
    {
        requests.push_back(request);
        // Other requests are only logged, which lets the test show that a bar does not move by
        // itself.
        if (request == ScrollRequest::LineDown)
            SetScrollPos(orientation, ScrollPos(orientation) + 10);
    }
};

TEST(TabPages, HaveWindowScrollBarsThatMoveOnlyWhenThePageSaysSo)
{
    CTabManager strip;
    strip.resize(300, 200);
    auto *page = strip.AddPage<ScrollingPage>();
    strip.show();
    QScrollBar *vertical = page->ScrollBar(Qt::Vertical);
    QScrollBar *horizontal = page->ScrollBar(Qt::Horizontal);
    ASSERT_TRUE(vertical && horizontal);
    EXPECT_TRUE(vertical->isHidden() && horizontal->isHidden()) << "an empty range hides a bar";
    const QRect whole = page->ClientRect();
    EXPECT_EQ(whole, page->rect());

    page->SetScrollRange(Qt::Vertical, 0, 25);
    EXPECT_FALSE(vertical->isHidden());
    EXPECT_EQ(page->ClientRect().height(), whole.height());
    EXPECT_LT(page->ClientRect().width(), whole.width()) << "the bar lies outside the client area";
    EXPECT_EQ(vertical->geometry().left(), page->ClientRect().right() + 1);

    // Starting at 0, line down gives 10 and page down changes nothing. The two further line downs
    // give 20 and then 30, which is clamped to 25.
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(page->ScrollPos(Qt::Vertical), 10) << "page down is not answered, so it does not move";
    EXPECT_EQ(vertical->sliderPosition(), 10);
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(page->ScrollPos(Qt::Vertical), 25) << "positions are clamped into the range";
    using R = CCommonWnd::ScrollRequest;
    // Each triggered action sends its own request followed by EndScroll, including the page down
    // that nobody answers.
    const std::vector<R> expected{R::LineDown, R::EndScroll, R::PageDown, R::EndScroll,
                                  R::LineDown, R::EndScroll, R::LineDown, R::EndScroll};
    EXPECT_EQ(page->requests, expected);

    // Dragging the thumb reports where it is; letting it go reports where it was dropped.
    page->requests.clear();
    // Pressing, moving and releasing imitates a drag: the move sends ThumbTrack, the release sends
    // ThumbPosition and then EndScroll.
    vertical->setSliderDown(true);
    vertical->setSliderPosition(7);
    vertical->setSliderDown(false);
    const std::vector<R> drag{R::ThumbTrack, R::ThumbPosition, R::EndScroll};
    EXPECT_EQ(page->requests, drag);
    EXPECT_EQ(page->ScrollPos(Qt::Vertical), 25) << "an unanswered drag leaves the position";

    page->SetScrollRange(Qt::Vertical, 0, 5);
    EXPECT_EQ(page->ScrollPos(Qt::Vertical), 5) << "a smaller range clamps the position";
    // A range whose ends are equal counts as empty, so the bar hides and the client area gets its
    // width back.
    page->SetScrollRange(Qt::Vertical, 0, 0);
    EXPECT_TRUE(vertical->isHidden());
    EXPECT_EQ(page->ClientRect(), whole);
}

} // namespace
