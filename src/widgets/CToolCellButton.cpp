/*
 * Draws a tool bar button from three pictures chosen by its state and reports each completed press
 * to its parent. Mouse and key handlers move the state between normal, hover and pressed, and
 * SetState repaints only on a change. Pressed holds against pointer movement until the mouse
 * button or key comes up. Both kinds of release end in Click, which sends the parent a message
 * carrying this button's address.
 */
#include "CToolCellButton.h"

#include "AccessibleWidgets.h"
#include "CEnterEscFilter.h"

#include "platform/MessageTarget.h"
#include "platform/Messages.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

CToolCellButton::CToolCellButton(QWidget *parent) : QWidget(parent)
{
    InstallAccessibleWidgets();
    // Without tracking, move events would come only while a mouse button is held, and a resting
    // pointer could not bring hover back.
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    setProperty(CEnterEscFilter::kPressesOnEnter, true);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void CToolCellButton::SetPictures(const QImage &normal, const QImage &hover, const QImage &pressed)
{
    m_pictures[kNormal] = normal;
    m_pictures[kHover] = hover;
    m_pictures[kPressed] = pressed;
    update();
}

const QImage &CToolCellButton::Picture(int state) const
{
    // A state out of range takes the nearest picture: -1 gives picture 0 and 5 gives picture 2.
    return m_pictures[std::clamp(state, 0, 2)];
}

void CToolCellButton::SetState(int state)
{
    if (m_state == state)
        return;
    m_state = state;
    update();
}

void CToolCellButton::paintEvent(QPaintEvent *)
{
    const QImage &picture = m_pictures[m_state];
    // Without a picture nothing is drawn, the focus mark included.
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QPoint(0, 0), picture);
    if (hasFocus() && m_focus.FromKeyboard())
        DrawFocusMark(painter, rect());
}

void CToolCellButton::enterEvent(QEnterEvent *)
{
    if (m_state != kPressed)
        SetState(kHover);
}

void CToolCellButton::leaveEvent(QEvent *)
{
    if (m_state != kPressed)
        SetState(kNormal);
}

void CToolCellButton::mouseMoveEvent(QMouseEvent *event)
{
    // The pointer resting on the button turns it to hover; while pressed the state
    // waits for the release.
    if (m_state != kPressed && rect().contains(event->position().toPoint()))
        SetState(kHover);
}

void CToolCellButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        SetState(kPressed);
}

void CToolCellButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends the release to the widget that took the press, wherever the pointer is by then, so
    // dragging off the button before letting go cancels the click.
    const bool inside = rect().contains(event->position().toPoint());
    // The state is set first, so that nothing here uses the button after Click has sent its
    // message.
    SetState(inside ? kHover : kNormal);
    if (inside)
        Click();
}

void CToolCellButton::Click()
{
    // The cast gives null for a parent that is not a message target. The address tells the cells
    // apart, as their buttons share one control number.
    platform::SendMessage(dynamic_cast<platform::MessageTarget *>(parentWidget()), msg::kToolCellReleased,
                          reinterpret_cast<intptr_t>(this));
}

void CToolCellButton::keyPressEvent(QKeyEvent *event)
{
    if (IsPressKey(event)) {
        // A held key repeats its press event; the repeats are accepted but change nothing, so one
        // hold makes one click, at the release.
        if (!event->isAutoRepeat())
            SetState(kPressed);
        event->accept();
    } else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        MoveFocusSideways(event->key() == Qt::Key_Left ? -1 : 1);
        event->accept();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void CToolCellButton::keyReleaseEvent(QKeyEvent *event)
{
    // A release counts only after a press seen here. If the focus arrives with the key already
    // down, the state is not pressed and no click follows.
    if (!IsPressKey(event) || event->isAutoRepeat() || m_state != kPressed) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    SetState(underMouse() ? kHover : kNormal);
    Click();
}

void CToolCellButton::MoveFocusSideways(int direction)
{
    if (!parentWidget())
        return;
    CToolCellButton *next = nullptr;
    const int here = x();
    for (CToolCellButton *cell : parentWidget()->findChildren<CToolCellButton *>(Qt::FindDirectChildrenOnly)) {
        // Multiplying by the direction keeps the cells on the wanted side. Going left from x 100,
        // a cell at 60 gives (60 - 100) * -1 = 40 and stays, while one at 140 gives -40 and is
        // passed over.
        if (cell == this || cell->isHidden() || (cell->x() - here) * direction <= 0)
            continue;
        // The nearest cell wins whatever the order of the children.
        if (!next || std::abs(cell->x() - here) < std::abs(next->x() - here))
            next = cell;
    }
    // At the end of the row there is no candidate and the focus stays where it is.
    if (next)
        next->setFocus(Qt::OtherFocusReason);
}

void CToolCellButton::focusInEvent(QFocusEvent *event)
{
    m_focus.FocusIn(event->reason());
    QWidget::focusInEvent(event);
    update();
}

void CToolCellButton::focusOutEvent(QFocusEvent *event)
{
    m_focus.FocusOut();
    QWidget::focusOutEvent(event);
    update();
}
