#pragma once

#include <QImage>
#include <QWidget>

// The picture button inside a tool bar cell: normal, hover (the bulged picture) and
// pressed (the pinched picture). A press released inside is sent to the parent as
// msg::kToolCellReleased with the button's address; so is the space bar when the
// button has the keyboard focus (Tab reaches it; a dotted frame shows the focus). The caption is the window title
// and is not drawn. The button never erases: its pictures are blended over the
// parent. UI thread.
class CToolCellButton : public QWidget
{
    Q_OBJECT
public:
    enum State { kNormal = 0, kHover = 1, kPressed = 2 };

    explicit CToolCellButton(QWidget *parent = nullptr);

    void SetPictures(const QImage &normal, const QImage &hover, const QImage &pressed);
    int State() const { return m_state; }
    const QImage &Picture(int state) const;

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
    void Release();

    int m_state = kNormal;
    QImage m_pictures[3];
};
