#pragma once

#include "imagekit/Picture.h"
#include "platform/DialogTemplate.h"
#include "viewer/CQPicProperty.h"
#include "viewer/CSimpleView.h"
#include "widgets/FontSubstitutes.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

// Pieces shared by the viewer's window tests.
namespace viewertest {

// Shows the file as a click in the file list does and waits until its decoded picture
// has reached the pages (the pane decodes on a worker).
inline bool ShowLoaded(CQPicProperty &pane, const QString &path)
{
    pane.ShowPicture(path);
    QDeadlineTimer deadline(20000);
    while (pane.IsLoading() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
    return !pane.IsLoading();
}

// The pages' control numbers, in tab order.
constexpr int kPreviewId = CTabManager::kFirstPageId;
constexpr int kSheetId = CTabManager::kFirstPageId + 1;

inline const QRgb kTopLeft = qRgb(220, 30, 30);
inline const QRgb kTopRight = qRgb(30, 160, 30);
inline const QRgb kBottomLeft = qRgb(30, 30, 220);
inline const QRgb kBottomRight = qRgb(20, 20, 20);

// A picture in four coloured quarters, so that where it is and which way up it is show.
inline imagekit::Picture Quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            image.setPixel(x, y, bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft));
        }
    return imagekit::Picture(image);
}

// What the view shows in its client area (without its scroll bars).
inline QImage Shown(CSimpleView *view)
{
    QApplication::processEvents();
    return view->grab().toImage().copy(view->ClientRect()).convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding every pixel that is not white; empty for a white view.
inline QRect PaintedBox(const QImage &shown)
{
    QRect box;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

// One wheel message with the given vertical delta over the middle of the widget.
inline void Wheel(QWidget *widget, int delta)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// The property pane, shown at the given size (its pages are 30 pixels shorter).
struct Pane
{
    QWidget window;
    CQPicProperty *pane = nullptr;
    CSimpleView *preview = nullptr;

    explicit Pane(QSize size = QSize(800, 430))
    {
        InstallFontSubstitutes();
        window.resize(size);
        pane = new CQPicProperty(&window);
        pane->setGeometry(QRect(QPoint(0, 0), size));
        window.show();
        preview = platform::DlgItemAs<CSimpleView>(pane, kPreviewId);
        QApplication::processEvents();
    }
    // Clicks the tab of page index, as the user does.
    void ClickTab(int index)
    {
        pane->UpdateTabRects();
        QTest::mouseClick(pane, Qt::LeftButton, {}, pane->Page(index)->TabRect().center());
        QApplication::processEvents();
    }
};

} // namespace viewertest
