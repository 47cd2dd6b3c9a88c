#include "CSimpleView.h"

#include "NearestStretch.h"
#include "widgets/AccessibleWidgets.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

CSimpleView::CSimpleView(QWidget *parent) : CTabCellView(parent)
{
    // Before anything names it: screen readers see a picture.
    SetAccessibleRole(this, QAccessible::Graphic);
    SetCaption(tr("预览"));
    setAccessibleName(tr("预览"));
    SetBackgroundColour(Qt::white);
    // The paint covers the whole client area: never erased first.
    SetOwnerPainted(true);
    setFocusPolicy(Qt::StrongFocus);
}

void CSimpleView::SetPicture(const imagekit::Picture &picture)
{
    m_hasPicture = false;
    m_quarterTurns = 0;
    {
        std::lock_guard lock(m_pictureLock);
        m_picture = picture;
    }
    if (!m_picture.IsValid()) {
        update();
        return;
    }
    m_hasPicture = true;
    FitPicture();
}

void CSimpleView::RefinePicture(const imagekit::Picture &picture)
{
    if (!m_hasPicture || !picture.IsValid()) {
        SetPicture(picture);
        return;
    }
    imagekit::Picture turned = picture;
    for (int i = 0; i < m_quarterTurns; ++i)
        turned.RotateRight();
    {
        std::lock_guard lock(m_pictureLock);
        m_picture = turned;
    }
    // The display rectangle is in the view's pixels: it does not depend on the size of
    // the picture drawn into it.
    update();
}

imagekit::Picture CSimpleView::TakePicture()
{
    imagekit::Picture taken;
    m_hasPicture = false;
    m_quarterTurns = 0;
    {
        std::lock_guard lock(m_pictureLock);
        std::swap(taken, m_picture);
    }
    update();
    return taken;
}

void CSimpleView::FitPicture()
{
    if (!m_hasPicture)
        return;
    // The bars go first, so that the fit uses the whole view and the picture sits in
    // its middle.
    SetScrollRange(Qt::Vertical, 0, 0);
    SetScrollRange(Qt::Horizontal, 0, 0);
    m_hPanning = false;
    m_vPanning = false;
    m_fitted = preview::FitRect(QSize(m_picture.Width(), m_picture.Height()), ClientRect().size());
    m_display = m_fitted;
    m_zoom = preview::kFittedZoom;
    update();
}

void CSimpleView::RotatePictureLeft()
{
    Rotate(true);
}

void CSimpleView::RotatePictureRight()
{
    Rotate(false);
}

void CSimpleView::Rotate(bool left)
{
    if (!m_hasPicture)
        return;
    {
        std::lock_guard lock(m_pictureLock);
        if (left)
            m_picture.RotateLeft();
        else
            m_picture.RotateRight();
    }
    m_quarterTurns = (m_quarterTurns + (left ? 3 : 1)) % 4;
    FitPicture();
}

QSize CSimpleView::ScrollBarThickness() const
{
    const QScrollBar *vertical = ScrollBar(Qt::Vertical);
    const QScrollBar *horizontal = ScrollBar(Qt::Horizontal);
    return QSize(vertical ? vertical->sizeHint().width() : 0, horizontal ? horizontal->sizeHint().height() : 0);
}

void CSimpleView::ZoomStep(int step)
{
    if (!m_hasPicture)
        return;
    const int zoom = m_zoom + step;
    if (zoom > preview::kMaxZoom || zoom < preview::kMinZoom) {
        m_zoom = zoom > preview::kMaxZoom ? preview::kMaxZoom : preview::kMinZoom;
        return;
    }
    m_zoom = zoom;
    const preview::ZoomLayout layout = preview::ZoomedLayout(m_fitted, m_zoom, size(), ScrollBarThickness());
    m_display = layout.display;
    // Each bar starts in the middle of its range: the zoomed picture is centred,
    // whatever the pan was.
    SetScrollRange(Qt::Vertical, 0, layout.vExtent);
    SetScrollPos(Qt::Vertical, layout.vExtent / 2);
    m_vPanning = layout.vExtent != 0;
    SetScrollRange(Qt::Horizontal, 0, layout.hExtent);
    SetScrollPos(Qt::Horizontal, layout.hExtent / 2);
    m_hPanning = layout.hExtent != 0;
    // The thumbs stand for the part of the picture in view.
    const QRect client = ClientRect();
    SetScrollPage(Qt::Vertical, client.height());
    SetScrollPage(Qt::Horizontal, client.width());
    update();
}

QImage CSimpleView::VisiblePicture(const QRect &clip, const QPaintDevice *device, QPointF &at)
{
    if (!m_hasPicture)
        return {};
    QRect target = m_display;
    if (m_vPanning)
        target.translate(0, preview::PanOffset(ScrollMax(Qt::Vertical), ScrollPos(Qt::Vertical)));
    if (m_hPanning)
        target.translate(preview::PanOffset(ScrollMax(Qt::Horizontal), ScrollPos(Qt::Horizontal)), 0);
    // On a high-density screen the stretch is done in device pixels.
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    auto toDevice = [ratio](const QRect &r) {
        if (ratio == 1.0)
            return r;
        const int left = static_cast<int>(std::lround(r.left() * ratio));
        const int top = static_cast<int>(std::lround(r.top() * ratio));
        return QRect(left, top, static_cast<int>(std::lround((r.left() + r.width()) * ratio)) - left,
                     static_cast<int>(std::lround((r.top() + r.height()) * ratio)) - top);
    };
    const QRect deviceTarget = toDevice(target);
    const QRect deviceClip = toDevice(clip);
    QImage shown;
    {
        std::lock_guard lock(m_pictureLock);
        shown = preview::StretchNearest(m_picture.View(), deviceTarget, deviceClip);
    }
    if (shown.isNull())
        return {};
    shown.setDevicePixelRatio(ratio);
    const QPoint corner = deviceTarget.intersected(deviceClip).topLeft();
    at = QPointF(corner.x() / ratio, corner.y() / ratio);
    return shown;
}

void CSimpleView::DrawContent(QPainter &painter, const QRect &rect)
{
    QPointF at;
    const QImage shown = VisiblePicture(rect, painter.device(), at);
    if (!shown.isNull())
        painter.drawImage(at, shown);
}

void CSimpleView::paintEvent(QPaintEvent *)
{
    // The window's backing store is already the off-screen buffer that reaches the
    // screen in one piece, so the view draws straight into it: white where the picture
    // does not cover the client area, then the stretched picture, each pixel once.
    QPainter painter(this);
    const QRect client = ClientRect();
    QPointF at;
    const QImage shown = VisiblePicture(client, painter.device(), at);
    QRegion background(client);
    if (!shown.isNull() && !shown.hasAlphaChannel())
        background -= QRectF(at, shown.deviceIndependentSize()).toAlignedRect();
    for (const QRect &part : background)
        FillBackground(painter, part);
    if (!shown.isNull())
        painter.drawImage(at, shown);
    if (hasFocus() && m_focus.FromKeyboard())
        DrawFocusMark(painter, client.adjusted(1, 1, -1, -1), QColor(60, 60, 120));
}

void CSimpleView::focusInEvent(QFocusEvent *event)
{
    m_focus.FocusIn(event->reason());
    CTabCellView::focusInEvent(event);
    update();
}

void CSimpleView::focusOutEvent(QFocusEvent *event)
{
    m_focus.FocusOut();
    CTabCellView::focusOutEvent(event);
    update();
}

void CSimpleView::OnScroll(Qt::Orientation orientation, ScrollRequest request, int trackPosition)
{
    const int pos = ScrollPos(orientation);
    const int target =
        preview::ScrollTarget(request, pos, ScrollMin(orientation), ScrollMax(orientation), trackPosition);
    if (target == pos)
        return;
    SetScrollPos(orientation, target);
    update();
}

void CSimpleView::wheelEvent(QWheelEvent *event)
{
    if (const int step = m_wheel.Add(event->angleDelta().y()))
        ZoomStep(step);
    event->accept();
}

void CSimpleView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Later wheel turns reach the view that was clicked.
        setFocus(Qt::MouseFocusReason);
        m_dragging = true;
        m_lastMouse = event->position().toPoint();
    }
    CTabCellView::mousePressEvent(event);
}

void CSimpleView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (m_dragging && (m_vPanning || m_hPanning)) {
        if (m_vPanning)
            SetScrollPos(Qt::Vertical, preview::DragTarget(ScrollPos(Qt::Vertical), m_lastMouse.y(), point.y(),
                                                           ScrollMax(Qt::Vertical)));
        if (m_hPanning)
            SetScrollPos(Qt::Horizontal, preview::DragTarget(ScrollPos(Qt::Horizontal), m_lastMouse.x(), point.x(),
                                                             ScrollMax(Qt::Horizontal)));
        update();
    }
    if (m_dragging)
        m_lastMouse = point;
    CTabCellView::mouseMoveEvent(event);
}

void CSimpleView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    CTabCellView::mouseReleaseEvent(event);
}

void CSimpleView::resizeEvent(QResizeEvent *event)
{
    // The picture keeps its size and place in pixels until the next fit.
    CTabCellView::resizeEvent(event);
    update();
}
