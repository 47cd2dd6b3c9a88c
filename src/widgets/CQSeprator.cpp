/*
 * Turns a drag into row offsets for the parent: a left press stores the row, moves report the
 * distance from it, and the release ends the drag. The bar never moves itself.
 */
#include "CQSeprator.h"

#include "DrawStyle.h"
#include "Gradients.h"
#include "WidgetColours.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"

#include <QMouseEvent>
#include <QPainter>

CQSeprator::CQSeprator(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setCursor(Qt::SizeVerCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CQSeprator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FillVerticalGradient(painter, rect(), DrawStyle{}, colours::kGradientLight, colours::kGradientDark);
}

void CQSeprator::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // Rows count from the bar's own top. Pressed at row 3 and now at row 8, it sends 5; once the
    // parent has moved the bar by 5, the pointer is at row 3 again.
    const int offset = qRound(event->position().y()) - m_pressRow;
    platform::SendMessage(dynamic_cast<platform::MessageTarget *>(parentWidget()), msg::kSeparatorMoved, offset);
}

void CQSeprator::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_pressRow = qRound(event->position().y());
}

void CQSeprator::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}
