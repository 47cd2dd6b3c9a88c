#pragma once

#include <QColor>
#include <Qt>

class QKeyEvent;
class QPainter;
class QRect;

// Whether a control's focus came from the keyboard (Tab, Shift+Tab, an arrow key), so
// that its focus mark shows then and only then: a mouse user sees the controls as they
// always were. A member of the control; UI thread.
class KeyboardFocus
{
public:
    // From the control's focusInEvent and focusOutEvent.
    void FocusIn(Qt::FocusReason reason);
    void FocusOut() { m_fromKeyboard = false; }
    bool FromKeyboard() const { return m_fromKeyboard; }

private:
    bool m_fromKeyboard = false;
};

// The program's focus mark: a one-pixel dotted outline just inside rect.
void DrawFocusMark(QPainter &painter, const QRect &rect, const QColor &colour = Qt::white);

// Space, Return or Enter: the keys that press the program's own buttons.
bool IsPressKey(const QKeyEvent *event);
