#pragma once

#include "PreviewGeometry.h"
#include "imagekit/Picture.h"
#include "widgets/CTabCellView.h"
#include "widgets/FocusMark.h"

#include <QPoint>
#include <QRect>

#include <mutex>

// The picture preview, first page ("预览") of the picture property pane. It keeps its
// own copy of the chosen picture and shows it fitted into the view and centred; the
// wheel zooms in steps of 1.09 between zoom indexes 0 and 200 (100 is the fitted size),
// and a zoomed picture larger than the view pans with the scroll bars or by dragging
// with the left button. It turns its copy a quarter on request and never writes the
// picture anywhere; it sends no messages. The picture is stretched on every paint
// without smoothing, and only the part inside the view is computed.
//
// Owned by its pane (a page of CQPicProperty); UI thread. The picture lock is held
// around every change of the picture and around drawing it.
class CSimpleView : public CTabCellView
{
    Q_OBJECT
public:
    explicit CSimpleView(QWidget *parent = nullptr);

    // Shows a copy of the picture, fitted. An invalid picture (a file that did not
    // load) leaves the view white; its scroll bars stay as they were.
    void SetPicture(const imagekit::Picture &picture);
    // Puts a finer copy of the picture shown in its place (the whole picture after a
    // scaled first look), turned as the copy shown was turned since SetPicture; the fit,
    // zoom and pan stay as they are. Without a picture it is SetPicture.
    void RefinePicture(const imagekit::Picture &picture);
    // Leaves the view white and hands over the picture it held (so that its owner can
    // free a large one elsewhere).
    imagekit::Picture TakePicture();
    // Fits the picture into the view, centred, at zoom index 100, without scroll bars.
    void FitPicture();
    // A quarter turn of the held copy, counter-clockwise or clockwise, then a fit.
    void RotatePictureLeft();
    void RotatePictureRight();
    // One zoom step in (+1) or out (-1), the zoomed picture centred again. Steps past
    // index 0 or 200 change nothing.
    void ZoomStep(int step);

    bool HasPicture() const { return m_hasPicture; }

protected:
    void DrawContent(QPainter &painter, const QRect &rect) override;
    void paintEvent(QPaintEvent *event) override;
    void OnScroll(Qt::Orientation orientation, ScrollRequest request, int trackPosition) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void Rotate(bool left);
    // The visible part of the picture, stretched for the view, and where it goes in
    // the client rectangle `clip`; null when no picture part is visible.
    QImage VisiblePicture(const QRect &clip, const QPaintDevice *device, QPointF &at);
    // The width of the vertical bar and the height of the horizontal one when shown.
    QSize ScrollBarThickness() const;

    imagekit::Picture m_picture;
    QRect m_display; // where the picture is drawn, before the pan
    std::mutex m_pictureLock;
    KeyboardFocus m_focus;
    bool m_hasPicture = false;
    int m_quarterTurns = 0; // clockwise, since SetPicture
    QRect m_fitted;
    int m_zoom = preview::kFittedZoom;
    bool m_hPanning = false;
    bool m_vPanning = false;
    bool m_dragging = false;
    QPoint m_lastMouse;
    preview::WheelSteps m_wheel;
};
