#pragma once

#include <QWidget>

// The horizontal bar between two panes that the user drags up and down. While the
// left button is held, every pointer move is sent to the parent as
// msg::kSeparatorMoved with the pointer's row minus the press row (0 included); the
// parent moves the bar and the panes. Painted as a light-to-dark vertical gradient.
// UI thread.
class CQSeprator : public QWidget
{
    Q_OBJECT
public:
    explicit CQSeprator(QWidget *parent = nullptr);

    bool IsDragging() const { return m_dragging; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
    int m_pressRow = 0;
};
