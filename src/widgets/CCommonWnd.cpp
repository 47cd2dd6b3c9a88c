/*
 * A base window with optional scroll bars that ask rather than move. MakeScrollBar connects a
 * bar's signals, OnBarAction and the drag handlers undo the bar's own movement and call OnScroll,
 * and the derived window answers with SetScrollPos, often by way of ScrollTarget. SetScrollRange
 * shows or hides a bar, which changes ClientRect and with it the layout and the area paintEvent
 * fills.
 */
#include "CCommonWnd.h"

#include "CXQMemDC.h"
#include "platform/DialogTemplate.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

CCommonWnd::CCommonWnd(QWidget *parent) : QWidget(parent)
{
    SetOwnerPainted(false);
}

bool CCommonWnd::Create(const QString &text, QWidget *parent, int id, int style)
{
    if (!parent)
        return false;
    // setParent hides the widget, so the visibility is set explicitly at the end, once the bars
    // exist.
    setParent(parent);
    setWindowTitle(text);
    platform::SetDlgItemId(this, id);
    if (style & kHScroll)
        MakeScrollBar(Qt::Horizontal);
    if (style & kVScroll)
        MakeScrollBar(Qt::Vertical);
    setVisible(style & kVisible);
    return true;
}

void CCommonWnd::MakeScrollBar(Qt::Orientation orientation)
{
    // A reference to the member, so the new bar is stored in the right one. A bar that exists is
    // kept, so a second Create neither doubles it nor connects its signals twice.
    QScrollBar *&bar = orientation == Qt::Horizontal ? m_hScroll : m_vScroll;
    if (bar)
        return;
    bar = new QScrollBar(orientation, this);
    bar->setAccessibleName(orientation == Qt::Horizontal ? tr("水平滚动条") : tr("垂直滚动条"));
    bar->setRange(0, 0);
    // The value then stays put while the thumb is dragged, and restoring the thumb from value()
    // brings back the last position the window set.
    bar->setTracking(false);
    bar->hide();
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, orientation](int action) { OnBarAction(orientation, action); });
    // Without tracking the bar reports a dragged thumb only through sliderMoved.
    connect(bar, &QAbstractSlider::sliderMoved, this,
            [this, orientation](int position) { OnScroll(orientation, ScrollRequest::ThumbTrack, position); });
    connect(bar, &QAbstractSlider::sliderReleased, this, [this, orientation] {
        QScrollBar *bar = ScrollBar(orientation);
        // Read first, because the next line overwrites it.
        const int dropped = bar->sliderPosition();
        bar->setSliderPosition(bar->value()); // the window decides where the thumb stays
        OnScroll(orientation, ScrollRequest::ThumbPosition, dropped);
        OnScroll(orientation, ScrollRequest::EndScroll, 0);
    });
}

// Turns a click or key on a bar into a request. Qt emits this signal after moving the thumb but
// before taking the thumb's place as the value, so what is left there counts. From value 40 a line
// down puts the thumb at 41; it goes back to 40, the window may set 50, and Qt then finds 50.
void CCommonWnd::OnBarAction(Qt::Orientation orientation, int action)
{
    QScrollBar *bar = ScrollBar(orientation);
    if (action == QAbstractSlider::SliderMove && bar->isSliderDown())
        return; // a drag in progress: reported by sliderMoved as ThumbTrack
    // The bar has already moved its thumb for the action; put it back, so that only
    // the window's answer moves it.
    bar->setSliderPosition(bar->value());
    struct Row
    {
        int action;
        ScrollRequest request;
    };
    static constexpr Row kRequests[] = {
        {QAbstractSlider::SliderSingleStepSub, ScrollRequest::LineUp},
        {QAbstractSlider::SliderSingleStepAdd, ScrollRequest::LineDown},
        {QAbstractSlider::SliderPageStepSub, ScrollRequest::PageUp},
        {QAbstractSlider::SliderPageStepAdd, ScrollRequest::PageDown},
        {QAbstractSlider::SliderToMinimum, ScrollRequest::Top},
        {QAbstractSlider::SliderToMaximum, ScrollRequest::Bottom},
    };
    const auto row = std::find_if(std::begin(kRequests), std::end(kRequests),
                                  [action](const Row &r) { return r.action == action; });
    // A SliderMove without a held thumb, as from the wheel over the bar, has no row: the thumb is
    // already back in place and the window is not asked.
    if (row == std::end(kRequests))
        return;
    OnScroll(orientation, row->request, 0);
    OnScroll(orientation, ScrollRequest::EndScroll, 0);
    // Whatever the window set is where the thumb stays once the action is done.
    bar->setSliderPosition(bar->value());
}

void CCommonWnd::OnScroll(Qt::Orientation, ScrollRequest, int) {}

QScrollBar *CCommonWnd::ScrollBar(Qt::Orientation orientation) const
{
    return orientation == Qt::Horizontal ? m_hScroll : m_vScroll;
}

void CCommonWnd::SetScrollRange(Qt::Orientation orientation, int minimum, int maximum)
{
    QScrollBar *bar = ScrollBar(orientation);
    if (!bar)
        return;
    // A maximum below minimum becomes an empty range, which hides the bar.
    bar->setRange(minimum, std::max(minimum, maximum));
    const bool shown = bar->maximum() > bar->minimum();
    // isHidden tells whether the bar itself was hidden, even while the window is not on screen
    // yet; isVisible would be false then.
    if (shown != !bar->isHidden()) {
        bar->setVisible(shown);
        // Both bars are placed again, since one appearing or going changes the other's length.
        LayoutScrollBars();
        update();
    }
}

void CCommonWnd::SetScrollPage(Qt::Orientation orientation, int page)
{
    if (QScrollBar *bar = ScrollBar(orientation))
        bar->setPageStep(std::max(page, 1));
}

void CCommonWnd::SetScrollPos(Qt::Orientation orientation, int position)
{
    if (QScrollBar *bar = ScrollBar(orientation)) {
        bar->setValue(position);
        bar->setSliderPosition(bar->value());
    }
}

int CCommonWnd::ScrollPos(Qt::Orientation orientation) const
{
    const QScrollBar *bar = ScrollBar(orientation);
    return bar ? bar->value() : 0;
}

int CCommonWnd::ScrollMin(Qt::Orientation orientation) const
{
    const QScrollBar *bar = ScrollBar(orientation);
    return bar ? bar->minimum() : 0;
}

int CCommonWnd::ScrollMax(Qt::Orientation orientation) const
{
    const QScrollBar *bar = ScrollBar(orientation);
    return bar ? bar->maximum() : 0;
}

// Uses the bars' size hints, not their geometry, so it is right before a new bar has been laid
// out. QRect's right is inclusive: a 200-pixel window with a 16-pixel bar goes from right 199 to
// 183, a width of 184.
QRect CCommonWnd::ClientRect() const
{
    QRect client = rect();
    if (m_vScroll && !m_vScroll->isHidden())
        client.setRight(client.right() - m_vScroll->sizeHint().width());
    if (m_hScroll && !m_hScroll->isHidden())
        client.setBottom(client.bottom() - m_hScroll->sizeHint().height());
    // A window smaller than its bars gives an empty rectangle rather than one with negative sides.
    return client.isValid() ? client : QRect();
}

// Each bar is as long as the client side it runs along, so with both shown the corner where they
// meet belongs to neither.
void CCommonWnd::LayoutScrollBars()
{
    const QRect client = ClientRect();
    if (m_vScroll && !m_vScroll->isHidden())
        m_vScroll->setGeometry(client.right() + 1, 0, width() - client.width(), client.height());
    if (m_hScroll && !m_hScroll->isHidden())
        m_hScroll->setGeometry(0, client.bottom() + 1, client.width(), height() - client.height());
}

void CCommonWnd::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutScrollBars();
}

void CCommonWnd::SetOwnerPainted(bool ownerPainted)
{
    m_ownerPainted = ownerPainted;
    // Owner-painted windows cover every pixel themselves, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent, ownerPainted);
    setAutoFillBackground(!ownerPainted);
}

void CCommonWnd::FillBackground(QPainter &painter, const QRect &rect)
{
    painter.fillRect(rect, m_background);
}

void CCommonWnd::DrawContent(QPainter &, const QRect &) {}

// Paints the whole client rectangle whatever part Qt asked for. A derived window that is not
// owner-painted has to override this to draw anything.
void CCommonWnd::paintEvent(QPaintEvent *)
{
    if (!IsOwnerPainted())
        return;
    QPainter painter(this);
    const QRect client = ClientRect();
    // Declared after painter, so it is destroyed first, while the painter it was given still
    // exists.
    CXQMemDC buffer(client, painter);
    FillBackground(buffer, client);
    DrawContent(buffer, client);
}

// A line up from 5 with minimum 0 and lineStep 10 gives -5, which the clamp at the end turns into
// 0. The same clamp catches a thumb position outside the range and a pos that was outside it
// already.
int CCommonWnd::ScrollTarget(ScrollRequest request, int pos, int minimum, int maximum, int trackPosition, int lineStep)
{
    int target = pos;
    switch (request) {
    case ScrollRequest::LineUp:
        if (pos > minimum)
            target = pos - lineStep;
        break;
    case ScrollRequest::LineDown:
        if (pos < maximum)
            target = pos + lineStep;
        break;
    case ScrollRequest::PageUp:
    case ScrollRequest::PageDown:
    case ScrollRequest::EndScroll:
        break;
    case ScrollRequest::ThumbTrack:
    case ScrollRequest::ThumbPosition:
        target = trackPosition;
        break;
    case ScrollRequest::Top:
        target = minimum;
        break;
    case ScrollRequest::Bottom:
        target = maximum;
        break;
    }
    // std::clamp needs its upper bound not below the lower one; an inverted range therefore yields
    // minimum.
    return std::clamp(target, minimum, std::max(minimum, maximum));
}
