#pragma once

#include "widgets/FocusMark.h"

#include <QImage>
#include <QWidget>

// The picture button inside a tool bar cell: normal, hover (the bulged picture) and
// pressed (the pinched picture). A press released inside is sent to the parent as
// msg::kToolCellReleased with the button's address; so are Space and Enter when the
// button has the keyboard focus. Tab reaches it, Left and Right move to the cells
// beside it, and a dotted frame shows a focus that came from the keyboard. The
// caption is the window title and is not drawn. The button never erases: its
// pictures are blended over the parent. Screen readers see a push button whose press
// is a click. UI thread.
class CToolCellButton : public QWidget
{
    Q_OBJECT
public:
    enum State { kNormal = 0, kHover = 1, kPressed = 2 };

    explicit CToolCellButton(QWidget *parent = nullptr);

    void SetPictures(const QImage &normal, const QImage &hover, const QImage &pressed);
    int State() const { return m_state; }
    const QImage &Picture(int state) const;

    // Does what a click does: the parent gets msg::kToolCellReleased.
    void Click();
    // Whether the bar passes this cell's clicks on (a disabled cell looks the same but
    // does nothing; screen readers are told).
    void SetCommandEnabled(bool enabled) { m_commandEnabled = enabled; }
    bool CommandEnabled() const { return m_commandEnabled; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void SetState(int state);
    // Gives the focus to the nearest shown cell of the same bar on that side.
    void MoveFocusSideways(int direction);

    int m_state = kNormal;
    QImage m_pictures[3];
    bool m_commandEnabled = true;
    KeyboardFocus m_focus;
};
