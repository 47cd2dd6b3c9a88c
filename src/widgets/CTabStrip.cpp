/*
 * Lays out, paints and drives a row of caption tabs above one visible page. The page list lives in
 * a subclass and is reached by index through virtual calls, while the current index and the header
 * area are kept here. UpdateTabRects turns captions into the tab rectangles that both painting and
 * mouse clicks use. A click or an arrow key ends in SelectTab, which changes the index and has
 * Layout show that page.
 */
#include "CTabStrip.h"

#include "AccessibleWidgets.h"

#include "DrawStyle.h"
#include "GlowText.h"
#include "Gradients.h"
#include "RoundBox.h"
#include "WidgetColours.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kTabPadding = 20;
constexpr int kCaptionInset = 5;
constexpr int kCaptionSize = 16;
} // namespace

CTabStrip::CTabStrip(QWidget *parent) : QWidget(parent)
{
    InstallAccessibleWidgets();
    setFocusPolicy(Qt::TabFocus);
    // Every pixel is painted: white, the header gradient, the tabs.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Defined here because destroying the held preparations needs their full type, which the header
// only declares.
CTabStrip::~CTabStrip() = default;

// Uses the same caption size and pixel ratio as the measuring in UpdateTabRects. Each preparation
// is kept until the strip is destroyed.
void CTabStrip::PrepareCaption(const QString &caption)
{
    if (!caption.isEmpty())
        m_preparedCaptions.push_back(
            std::make_unique<GlowTextPreparation>(DrawStyle(), QStringList{caption}, kCaptionSize, devicePixelRatioF()));
}

// Does not change m_current: a page shown by another index gives way to the current one at the
// next resize or added page.
void CTabStrip::Layout(int index)
{
    if (index < 0 || index >= PageCount())
        return;
    const QRect area = PageArea();
    for (int i = 0; i < PageCount(); ++i) {
        QWidget *page = PageWidget(i);
        if (!page)
            continue;
        page->setGeometry(i == index ? area : QRect(0, 0, 0, 0));
        // A page out of sight is hidden too, so that Tab and screen readers pass over
        // its controls.
        page->setVisible(i == index);
        if (RepaintMovedPages())
            page->update();
    }
    OnTabActivated(index);
}

void CTabStrip::OnTabActivated(int) {}

void CTabStrip::UpdateTabRects()
{
    // The captions' widths come with their prepared glows.
    const DrawStyle style;
    const qreal ratio = devicePixelRatioF();
    int x = 0;
    // Starts with no width, so a strip without captions has an empty header area.
    m_headerArea = QRect(0, 0, 0, kHeaderHeight);
    for (int i = 0; i < PageCount(); ++i) {
        const QString caption = PageCaption(i);
        if (caption.isEmpty())
            continue;
        const int w = GlowTextAdvance(style, caption, kCaptionSize, ratio);
        // The two-point QRect includes both corners, hence the - 1. Captions 40 and 60 wide give
        // tabs from x 0 to 59 and 60 to 139, each 24 rows high, and a header area 140 wide.
        SetPageTabRect(i, QRect(QPoint(x, 1), QPoint(x + w + kTabPadding - 1, 24)));
        m_headerArea.setRight(x + w + kTabPadding - 1);
        x += w + kTabPadding;
    }
}

void CTabStrip::paintEvent(QPaintEvent *)
{
    // SetCaption on a page only asks for a repaint, so the tabs are measured again here; otherwise
    // a new caption would be drawn in its old rectangle.
    UpdateTabRects();
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, Qt::white);
    DrawStyle style;
    FillGlassGradient(painter, QRect(client.left(), client.top(), client.width(), kHeaderHeight), style);
    const QFont previous = SelectStyleFont(style, painter);
    for (int i = 0; i < PageCount(); ++i) {
        const QString caption = PageCaption(i);
        if (caption.isEmpty())
            continue;
        const QRect tab = PageTabRect(i);
        if (i == m_current)
            FillRoundBox(painter, style, QColor::fromRgb(colours::kHighlightBox), tab.x(), tab.y(), tab.width(),
                         tab.height());
        // The tab is 20 wider than its text and the caption starts 5 in, which leaves 15 on the
        // right.
        DrawGlowText(style, painter, caption, tab.x() + kCaptionInset, 0, kCaptionSize);
        if (i == m_current && hasFocus() && m_focus.FromKeyboard())
            DrawFocusMark(painter, tab.adjusted(2, 2, -2, -2), QColor(60, 60, 120));
    }
    painter.setFont(previous);
}

void CTabStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Layout(m_current);
}

void CTabStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A caption may have changed since the last paint, so the rectangles are brought up to date
    // before the hit test.
    UpdateTabRects();
    const QPoint point = event->position().toPoint();
    for (int i = 0; i < PageCount(); ++i) {
        if (!PageCaption(i).isEmpty() && PageTabRect(i).contains(point)) {
            SelectTab(i);
            return;
        }
    }
}

void CTabStrip::SelectTab(int index)
{
    if (index < 0 || index >= PageCount() || PageCaption(index).isEmpty())
        return;
    m_current = index;
    // Inside the strip only the highlight and the focus mark move; the page below is a child
    // widget that Layout shows.
    update(m_headerArea);
    Layout(m_current);
}

void CTabStrip::keyPressEvent(QKeyEvent *event)
{
    // A strip never acts on Enter, and Enter does not reach the dialog around it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // The nearest page with a tab on that side; at either end nothing moves.
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // With captions on pages 0 and 2 but not on 1, Right from page 0 passes over 1 and selects
        // 2. Right from page 2 runs off the end and selects nothing.
        for (int i = m_current + step; i >= 0 && i < PageCount(); i += step) {
            if (!PageCaption(i).isEmpty()) {
                SelectTab(i);
                break;
            }
        }
        event->accept();
        return;
    }
    // The base class ignores other keys, so they go on to the parent widget.
    QWidget::keyPressEvent(event);
}

void CTabStrip::focusInEvent(QFocusEvent *event)
{
    m_focus.FocusIn(event->reason());
    QWidget::focusInEvent(event);
    update(m_headerArea);
}

void CTabStrip::focusOutEvent(QFocusEvent *event)
{
    m_focus.FocusOut();
    QWidget::focusOutEvent(event);
    update(m_headerArea);
}
