#pragma once

#include "widgets/FocusMark.h"

#include <QImage>
#include <QWidget>

// A picture button with normal, hover and pressed pictures (the window bar's buttons).
// A click, pressed and released inside while enabled, is sent to the parent as
// msg::kButtonClicked with the button's control number; so are Space and Enter when
// Tab has brought the focus to it (a dotted frame shows that focus). It never erases
// its background, so the parent shows through transparent parts of the pictures.
// Screen readers see a push button whose press is a click. UI thread.
class CDSButton : public QWidget
{
    Q_OBJECT
public:
    enum State { kNormal = 0, kHover = 1, kPressed = 2 };

    explicit CDSButton(QWidget *parent = nullptr, int id = 0);

    // Stores the three pictures; when all are set the button takes the normal
    // picture's size, keeping its top-left corner.
    void SetPictures(const QImage &normal, const QImage &hover, const QImage &pressed);
    int State() const { return m_state; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption) { m_caption = caption; }

    // The picture drawn in the current state (grey normal picture when disabled);
    // null until all three pictures are set.
    QImage CurrentPicture() const;

    // Does what a click does, when enabled: the parent gets msg::kButtonClicked.
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void SetState(int state);
    bool HasPictures() const;

    int m_state = kNormal;
    QImage m_pictures[3];
    QImage m_greyNormal;
    QString m_caption;
    KeyboardFocus m_focus;
};
