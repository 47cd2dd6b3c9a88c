/*
 * Paints a push button by hand from two stored colours, picked by the base class's down state.
 * QPushButton still handles press, release and click.
 */
#include "CRichButton.h"

#include <QPainter>

CRichButton::CRichButton(QWidget *parent) : QPushButton(parent) {}

CRichButton::CRichButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {}

void CRichButton::SetColours(const QColor &normal, const QColor &pressed)
{
    m_normal = normal;
    m_pressed = pressed;
    update();
}

QColor CRichButton::FrameColour() const
{
    // A normal colour of (200, 30, 0) gives (55, 225, 255). Alpha is not carried over, so the
    // frame is opaque.
    return QColor(255 - m_normal.red(), 255 - m_normal.green(), 255 - m_normal.blue());
}

void CRichButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect box = rect();
    painter.fillRect(box, isDown() ? m_pressed : m_normal);
    painter.setPen(isEnabled() ? Qt::black : Qt::gray);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text());
    if (isDown()) {
        painter.setPen(FrameColour());
        painter.setBrush(Qt::NoBrush);
        // drawRect with a one-pixel pen covers one pixel more than the given width and height;
        // without the shrink the right and bottom edges would fall outside the widget.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
}

void CRichButton::mousePressEvent(QMouseEvent *event)
{
    QPushButton::mousePressEvent(event);
    // The pressed colour shows at once, not at the next paint.
    repaint();
}
