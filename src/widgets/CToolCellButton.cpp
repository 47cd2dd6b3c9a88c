#include "CToolCellButton.h"

#include "platform/MessageTarget.h"
#include "platform/Messages.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CToolCellButton::CToolCellButton(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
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
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QPoint(0, 0), picture);
    if (hasFocus()) {
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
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
    const bool inside = rect().contains(event->position().toPoint());
    SetState(inside ? kHover : kNormal);
    if (inside)
        Release();
}

void CToolCellButton::Release()
{
    platform::SendMessage(dynamic_cast<platform::MessageTarget *>(parentWidget()), msg::kToolCellReleased,
                          reinterpret_cast<intptr_t>(this));
}

void CToolCellButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        SetState(kPressed);
    else
        QWidget::keyPressEvent(event);
}

void CToolCellButton::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space || event->isAutoRepeat() || m_state != kPressed) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    SetState(underMouse() ? kHover : kNormal);
    Release();
}

void CToolCellButton::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void CToolCellButton::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
