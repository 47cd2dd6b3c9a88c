#include "CWindowShadow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kPeakAlpha = 70; // of the shadow along and under the window's edge

// A (2 * kBlur + 1)-pixel square: clear at its border, darkening smoothly (a smoothstep in
// each direction) to the full shadow at its middle; its corners give the shadow's round
// corners, its edges and middle are stretched.
QImage ShadowTile()
{
    const int k = CWindowShadow::kBlur;
    auto fade = [k](int x) {
        const double t = double(std::min(x, 2 * k - x)) / k;
        return t * t * (3 - 2 * t);
    };
    QImage tile(2 * k + 1, 2 * k + 1, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            tile.setPixel(x, y, qRgba(0, 0, 0, int(kPeakAlpha * fade(x) * fade(y) + 0.5)));
    return tile;
}

} // namespace

CWindowShadow *CWindowShadow::MaybeCreate(QWidget *target)
{
    return target && CompositingAvailable() ? new CWindowShadow(target) : nullptr;
}

bool CWindowShadow::CompositingAvailable()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // The compositing manager of screen 0 (one screen per display, as X servers run today).
    const QByteArray name = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        atom->atom ? xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr)
                   : nullptr;
    const bool composited = owner && owner->owner != XCB_NONE;
    free(owner);
    free(atom);
    return composited;
}

CWindowShadow::CWindowShadow(QWidget *target)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      m_target(target), m_tile(ShadowTile())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("shadow"));
    if (target) {
        target->installEventFilter(this);
        // Beside the target's own owner, so that the window manager keeps it with the
        // target's family, not above the target.
        if (QWidget *owner = target->parentWidget() ? target->parentWidget()->window() : nullptr) {
            create();
            if (owner->windowHandle())
                windowHandle()->setTransientParent(owner->windowHandle());
        }
    }
}

CWindowShadow::~CWindowShadow()
{
    if (m_target)
        m_target->removeEventFilter(this);
}

QRect CWindowShadow::ShadowRect(const QRect &windowRect)
{
    return windowRect.adjusted(-kBlur, -kBlur, kBlur, kBlur).translated(kOffsetX, kOffsetY);
}

bool CWindowShadow::ShowsFor(const QWidget &target)
{
    if (!target.isVisible() || target.isMinimized() || target.isFullScreen() || target.isMaximized())
        return false;
    const QScreen *screen = target.screen();
    return !screen || !target.geometry().contains(screen->availableGeometry());
}

void CWindowShadow::Follow()
{
    if (!m_target || !ShowsFor(*m_target)) {
        hide();
        return;
    }
    setGeometry(ShadowRect(m_target->geometry()));
    if (!isVisible()) {
        show();
        // Shown after the target: put the target back on top.
        m_target->raise();
    }
}

bool CWindowShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            Follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CWindowShadow::paintEvent(QPaintEvent *)
{
    // Nine parts of the tile: corners as they are, edges and middle stretched; then the
    // window's own rectangle is cleared, so that the shadow never darkens the window
    // even where a window manager stacks it above.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const int k = kBlur, w = width(), h = height(), t = m_tile.width();
    if (w < 2 * k + 1 || h < 2 * k + 1)
        return;
    const int xs[] = {0, k, w - k, w};
    const int ys[] = {0, k, h - k, h};
    const int txs[] = {0, k, k + 1, t};
    const int tys[] = {0, k, k + 1, t};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const QRect to(QPoint(xs[column], ys[row]), QPoint(xs[column + 1] - 1, ys[row + 1] - 1));
            const QRect from(QPoint(txs[column], tys[row]), QPoint(txs[column + 1] - 1, tys[row + 1] - 1));
            painter.drawImage(to, m_tile, from);
        }
    painter.fillRect(rect().adjusted(k, k, -k, -k).translated(-kOffsetX, -kOffsetY), Qt::transparent);
}
