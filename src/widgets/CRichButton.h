#pragma once

#include <QColor>
#include <QPushButton>

// A flat push button: a box in the normal colour (the pressed colour while held down)
// with the caption centred in black, and while held a one-pixel frame in the inverse
// of the normal colour. Both colours are black until the owning dialog sets them. UI
// thread.
class CRichButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CRichButton(QWidget *parent = nullptr);
    CRichButton(const QString &text, QWidget *parent = nullptr);

    void SetColours(const QColor &normal, const QColor &pressed);
    QColor NormalColour() const { return m_normal; }
    QColor PressedColour() const { return m_pressed; }
    // (255 - r, 255 - g, 255 - b) of the normal colour.
    QColor FrameColour() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor m_normal = Qt::black;
    QColor m_pressed = Qt::black;
};
