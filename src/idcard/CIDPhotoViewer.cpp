/*
 * Holds its own deep copy of a photo behind a mutex and paints it over white; SetPhoto swaps the
 * copy and schedules the repaint.
 */
#include "CIDPhotoViewer.h"

#include <QPainter>

CIDPhotoViewer::CIDPhotoViewer(QWidget *parent) : QWidget(parent)
{
    // Qt no longer erases the background for this widget, so paintEvent has to fill the whole box
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CIDPhotoViewer::SetPhoto(const QImage &photo)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_hasPhoto = false;
        m_photo = photo.copy();
        m_hasPhoto = !m_photo.isNull();
    }
    update();
}

bool CIDPhotoViewer::HasPhoto() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_hasPhoto;
}

QImage CIDPhotoViewer::Photo() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_photo;
}

void CIDPhotoViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_hasPhoto)
        painter.drawImage(QPoint(0, 0), m_photo);
}
