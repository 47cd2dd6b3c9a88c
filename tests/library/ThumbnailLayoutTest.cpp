/*
 * Pins down the arithmetic of the strip with tables of plain numbers, without a window: where
 * squares and labels stand, which cell a point hits, how far the strip scrolls, the name cut from
 * a path and the conversion of wheel turns to lines. Cells follow each other every 148 pixels from
 * y 10, and the same spacing underlies drawing positions, hit testing and the scroll limit, so
 * changing it affects all three tables. WheelLines alone keeps state between calls.
 */
#include "library/ThumbnailLayout.h"

#include <gtest/gtest.h>

#include <vector>

using namespace thumbnails;
using Request = CCommonWnd::ScrollRequest;

TEST(ThumbnailLayout, CellsStandInOneColumnAndMoveWithTheScrollPosition)
{
    struct Case
    {
        int index, scrollPos;
        QRect square;
        QPoint label;
    };
    // The top of a square is 10 + 148 * index - scroll position, and its label starts 128 lower.
    // Cell 3 at scroll 148 gives 10 + 444 - 148 = 306 and a label at 434. A negative top, as in
    // the fourth row, means partly scrolled out.
    const Case cases[] = {
        {0, 0, QRect(10, 10, 128, 128), QPoint(10, 138)},
        {1, 0, QRect(10, 158, 128, 128), QPoint(10, 286)},
        {2, 0, QRect(10, 306, 128, 128), QPoint(10, 434)},
        {0, 44, QRect(10, -34, 128, 128), QPoint(10, 94)},
        {3, 148, QRect(10, 306, 128, 128), QPoint(10, 434)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.index << " at scroll " << c.scrollPos);
        EXPECT_EQ(CellSquare(c.index, c.scrollPos), c.square);
        EXPECT_EQ(LabelOrigin(c.index, c.scrollPos), c.label);
    }
}

TEST(ThumbnailLayout, OnlyTheSquaresAreHit)
{
    struct Case
    {
        QPoint point;
        int count, scrollPos;
        int cell;
    };
    // Points are in view coordinates, so the scroll position is added first: y 10 at scroll 148 is
    // 158 in the strip, the first row of cell 1. The count matters too: y 460 would be inside cell
    // 3, which three cells do not have.
    const Case cases[] = {
        {{10, 10}, 3, 0, 0},     // top-left pixel of the first square
        {{137, 137}, 3, 0, 0},   // its bottom-right pixel
        {{138, 60}, 3, 0, -1},   // right of the squares
        {{9, 60}, 3, 0, -1},     // in the left margin
        {{60, 9}, 3, 0, -1},     // in the top margin
        {{60, 138}, 3, 0, -1},   // on the label
        {{60, 157}, 3, 0, -1},   // last pixel of the gap
        {{60, 158}, 3, 0, 1},    // first pixel of the second square
        {{60, 440}, 3, 0, -1},   // below the last cell
        {{60, 460}, 3, 0, -1},   // where a fourth square would be
        {{60, 10}, 3, 148, 1},   // scrolled by one cell
        {{60, 0}, 3, 20, 0},     // a square partly scrolled out of sight
        {{60, 60}, 0, 0, -1},    // an empty strip
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.point.x() << ", " << c.point.y() << ") scroll " << c.scrollPos);
        EXPECT_EQ(CellAt(c.point, c.count, c.scrollPos), c.cell);
    }
}

TEST(ThumbnailLayout, ScrollLimitIsWhatTheCellsNeedBeyondTheClientHeight)
{
    struct Case
    {
        int count, clientHeight, limit;
    };
    // The limit is count * 148 - height, but at least 0: 444 - 300 = 144. The last row needs
    // 148,000,000,000 pixels, more than an int holds, and must stop at the largest int instead of
    // wrapping.
    const Case cases[] = {
        {0, 300, 0}, {3, 444, 0}, {3, 500, 0}, {3, 300, 144}, {2, 0, 296}, {1000000000, 100, 2147483647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " cells, height " << c.clientHeight);
        EXPECT_EQ(ScrollLimit(c.count, c.clientHeight), c.limit);
    }
}

TEST(ThumbnailLayout, ScrollRequestsMoveByLinesOrToTheThumbAndStayInRange)
{
    struct Case
    {
        Request request;
        // The track value matters only for the two thumb requests; the other rows pass 0 and must
        // not jump there.
        int pos, track;
        int expected;
    };
    // Range 0 to 144 in every row.
    const Case cases[] = {
        {Request::LineDown, 0, 0, 10},
        {Request::LineDown, 140, 0, 144},   // the last line is cut at the limit
        {Request::LineDown, 144, 0, 144},
        {Request::LineUp, 50, 0, 40},
        {Request::LineUp, 5, 0, 0},
        {Request::LineUp, 0, 0, 0},
        {Request::PageDown, 50, 0, 50},
        {Request::PageUp, 50, 0, 50},
        {Request::EndScroll, 50, 0, 50},
        {Request::ThumbTrack, 50, 77, 77},
        {Request::ThumbPosition, 50, 100, 100},
        {Request::ThumbPosition, 50, 400, 144},
        {Request::ThumbPosition, 50, -5, 0},
        {Request::Top, 50, 0, 0},
        {Request::Bottom, 50, 0, 144},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "request " << int(c.request) << " from " << c.pos);
        EXPECT_EQ(ScrollTarget(c.request, c.pos, 0, 144, c.track), c.expected);
    }
    EXPECT_EQ(ScrollTarget(Request::LineDown, 0, 0, 0, 0), 0) << "an empty range holds the position at 0";
}

TEST(ThumbnailLayout, TheNameIsThePathAfterItsLastSlash)
{
    // Without a slash the whole text is the name; with a slash at the end the name is empty.
    const std::pair<const char *, const char *> cases[] = {
        {"/home/u/Pictures/LMO/Picture/201503090805037.jpg", "201503090805037.jpg"},
        {"3.png", "3.png"},
        {"Picture/照片 1.jpg", "照片 1.jpg"},
        {"C:\\LMO\\Picture\\1.jpg", "C:\\LMO\\Picture\\1.jpg"}, // a backslash belongs to a Linux name
        {"/folder/", ""},
        {"", ""},
    };
    for (const auto &[path, name] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(CellName(QString::fromUtf8(path)), QString::fromUtf8(name));
    }
}

TEST(WheelLines, NotchesScrollWholeLinesAndFineStepsAddUp)
{
    struct Case
    {
        const char *what;
        std::vector<int> deltas;
        int linesPerNotch;
        std::vector<int> lines;
    };
    // With three lines per notch a line costs 120 / 3 = 40, so steps of 40, 40, 20, 20 give 1, 1,
    // 0, 1. In the turn back, -30 discards the stored 100, and -30 - 90 = -120 makes one line
    // back; keeping the 100 would leave only -20. Zero lines per notch counts as one.
    const Case cases[] = {
        {"one notch away", {120}, 3, {3}},
        {"one notch back", {-120}, 3, {-3}},
        {"two notches in one report", {240}, 1, {2}},
        {"a smooth wheel's steps", {40, 40, 40}, 1, {0, 0, 1}},
        {"a line is a third of a notch", {40, 40, 20, 20}, 3, {1, 1, 0, 1}},
        {"a turn back drops what was left", {100, -30, -90}, 1, {0, 0, -1}},
        {"no lines per notch still scrolls", {120}, 0, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh counter for each row, since what is left of one turn carries over into the next
        // Add.
        WheelLines wheel;
        std::vector<int> lines;
        for (int delta : c.deltas)
            lines.push_back(wheel.Add(delta, c.linesPerNotch));
        EXPECT_EQ(lines, c.lines);
    }
}
