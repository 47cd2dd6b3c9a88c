/*
 * Stores one picture and draws it into a target rectangle that is worked out when the picture or
 * the widget's size changes, so painting only reads it.
 */
#include "composer/CPdfPreview.h"

#include "composer/ComposerList.h"

#include <QMutexLocker>
#include <QPainter>

CPdfPreview::CPdfPreview(QWidget *parent) : QWidget(parent)
{
    // Qt then clears nothing beforehand, so paintEvent() has to fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("预览"));
}

void CPdfPreview::SetPicture(const QImage &picture)
{
    m_hasPicture = false;
    {
        const QMutexLocker lock(&m_lock);
        m_picture = picture;
    }
    if (!picture.isNull()) {
        m_hasPicture = true;
        // Needs the new picture and the flag in place, as Fit() reads both.
        Fit();
    }
    update();
}

void CPdfPreview::Fit()
{
    m_target = m_hasPicture ? composer::PreviewFit(size(), m_picture.size()) : QRect();
}

void CPdfPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Fit();
}

void CPdfPreview::paintEvent(QPaintEvent *)
{
    // Qt composes the window off-screen and shows it in one piece.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_hasPicture)
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QMutexLocker lock(&m_lock);
    painter.drawImage(m_target, m_picture);
}
