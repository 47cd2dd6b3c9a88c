#include "FocusMark.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QRect>

void KeyboardFocus::FocusIn(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason: // moved there by an arrow key, or by the program
        m_fromKeyboard = true;
        break;
    case Qt::ActiveWindowFocusReason:
        break; // the window came back: the mark is as it was
    default:
        m_fromKeyboard = false;
        break;
    }
}

void DrawFocusMark(QPainter &painter, const QRect &rect, const QColor &colour)
{
    painter.save();
    painter.setPen(QPen(colour, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

bool IsPressKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}
