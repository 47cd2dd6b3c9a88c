#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

// The soft drop shadow of a frameless top-level window, below and to the right of it.
// The window keeps its own size, position and painting: the shadow is a translucent
// window of its own, transparent for input and never taking the focus, shown just before
// its target (so that it stacks below it) and following its moves, size changes and
// visibility. A target that covers its screen's work area (maximised, full screen) or is
// minimised has no shadow. A shadow only shows where a compositing manager blends
// translucent windows: MaybeCreate makes none elsewhere. Owned by its target's owner
// (it is not the target's child, which would stack it above the target); UI thread.
class CWindowShadow : public QWidget
{
    Q_OBJECT
public:
    // Blur reach around the window and the shadow's offset to the right and down.
    static constexpr int kBlur = 12;
    static constexpr int kOffsetX = 3;
    static constexpr int kOffsetY = 4;

    // A shadow for target when translucent windows are blended on its display (X11 with a
    // compositing manager running); null otherwise.
    static CWindowShadow *MaybeCreate(QWidget *target);
    // Whether a compositing manager owns the _NET_WM_CM selection of the X11 screen.
    static bool CompositingAvailable();

    explicit CWindowShadow(QWidget *target);
    ~CWindowShadow() override;

    // Where the shadow window goes for a target at windowRect (global coordinates).
    static QRect ShadowRect(const QRect &windowRect);
    // Whether the target is in a state that has a shadow.
    static bool ShowsFor(const QWidget &target);

    // Places and shows or hides the shadow after the target's present state.
    void Follow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_target;
    QImage m_tile; // a shadow square, cut into corners and edges when painting
};
