#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

// An off-screen painter for one paint: draw through it like any painter; when it is
// destroyed, what was drawn is copied in one piece onto the target at the rectangle's
// position. The buffer starts transparent, so parts left undrawn keep the target's
// pixels. Lives on the stack of a paint handler, UI thread.
class CXQMemDC : public QPainter
{
public:
    CXQMemDC(const QRect &rect, QPainter &target);
    ~CXQMemDC();
    CXQMemDC(const CXQMemDC &) = delete;
    CXQMemDC &operator=(const CXQMemDC &) = delete;

    const QRect &Rect() const { return m_rect; }

private:
    QImage m_buffer;
    QPainter &m_target;
    QRect m_rect;
};
