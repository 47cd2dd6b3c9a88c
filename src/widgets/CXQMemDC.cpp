#include "CXQMemDC.h"

#include <QPaintDevice>

CXQMemDC::CXQMemDC(const QRect &rect, QPainter &target) : m_target(target), m_rect(rect.normalized())
{
    // Sharp on high-density screens: the buffer has the target's device pixels.
    const qreal ratio = target.device() ? target.device()->devicePixelRatioF() : 1.0;
    const QSize size = m_rect.size().isEmpty() ? QSize(1, 1) : m_rect.size();
    m_buffer = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
    m_buffer.setDevicePixelRatio(ratio);
    m_buffer.fill(Qt::transparent);
    begin(&m_buffer);
    // Memory and target coordinates coincide.
    translate(-m_rect.topLeft());
}

CXQMemDC::~CXQMemDC()
{
    end();
    if (!m_rect.isEmpty())
        m_target.drawImage(m_rect.topLeft(), m_buffer);
}
