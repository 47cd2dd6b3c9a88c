/*
 * Runs a frameless window whose bar reports the user's actions as messages. The first show, or an
 * earlier call of Initialise, builds the shadow, the bar and a first restore rectangle through
 * OnInitDialog. After that OnMessage turns bar actions into moves, maximise, restore, minimise and
 * close. LayoutFrame has to follow each change of size or bar height, because InnerArea and
 * painting read the m_windowRect it stores. The maximised state itself is kept in the bar.
 */
#include "CQDiaglog.h"

#include "CEnterEscFilter.h"
#include "CWindowShadow.h"
#include "CXWinBar.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

CQDiaglog::CQDiaglog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The filter is a child of this window and goes with it. The lambda calls OnEscape virtually
    // when the key arrives, so a derived window's version runs.
    connect(new CEnterEscFilter(this), &CEnterEscFilter::EscapeSwallowed, this, [this] { OnEscape(); });
}

CQDiaglog::~CQDiaglog() = default;

void CQDiaglog::SetBarFlags(int flags)
{
    m_barFlags = flags;
    if (m_winBar)
        m_winBar->SetBarFlags(flags);
}

void CQDiaglog::Initialise()
{
    if (m_initialised)
        return;
    // Set before the virtual call, so that showing the window or calling Initialise from within
    // OnInitDialog does not build it a second time.
    m_initialised = true;
    OnInitDialog();
}

void CQDiaglog::OnInitDialog()
{
    if (isWindow() && !m_shadow) {
        m_shadow.reset(CWindowShadow::MaybeCreate(this));
        if (m_shadow)
            m_shadow->Follow();
    }
    if ((m_barFlags & CXWinBar::kFlagHasBar) && !m_winBar) {
        m_winBar = new CXWinBar(m_barFlags, this);
        m_winBar->SetTitle(windowTitle());
        m_winBar->show();
    }
    // InnerArea below depends on the window rectangle stored here.
    LayoutFrame();
    // Restored, the window sits centred on the work area with the inner area's size.
    const QRect work = WorkArea();
    const QRect inner = InnerArea();
    const int W = work.width(), H = work.height(), w = inner.width(), h = inner.height();
    // With a work area of 1920 by 1040 and an inner area of 798 by 566, the corners are (561, 237)
    // and (1359, 803), which gives back 798 by 566 before the shift to the work area's origin.
    const QPoint topLeft((W - w) / 2, (H - h) / 2);
    const QPoint bottomRight((W + w) / 2, (H + h) / 2);
    m_restoreRect = QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()))
                        .translated(work.topLeft());
    m_justInitialised = true;
}

void CQDiaglog::CentreOnWorkArea()
{
    const QRect work = WorkArea();
    QRect placed(QPoint(0, 0), size());
    placed.moveCenter(work.center());
    // A window taller than the work area keeps its window bar on the screen.
    if (placed.top() < work.top())
        placed.moveTop(work.top());
    setGeometry(placed);
    LayoutFrame();
}

void CQDiaglog::PlaceWindow(const QRect &rect)
{
    setGeometry(rect);
    LayoutFrame();
    m_restoreRect = rect;
    // Clearing this makes the next maximise save the window's actual geometry instead of a centred
    // rectangle.
    m_justInitialised = false;
}

QRect CQDiaglog::WorkArea() const
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, width(), height());
}

void CQDiaglog::LayoutFrame()
{
    m_windowRect = QRect(0, 0, width(), height());
    // The bar starts inside the one-pixel border and leaves a pixel free on the right; the lower
    // bound keeps a very narrow window from giving a negative width.
    if (m_winBar)
        m_winBar->setGeometry(1, 1, std::max(width() - 2, 0), m_barHeight);
}

void CQDiaglog::SetBarHeight(int height)
{
    m_normalBarHeight = height;
    m_barHeight = height;
    LayoutFrame();
}

void CQDiaglog::SetCurrentBarHeight(int height)
{
    m_barHeight = height;
    if (m_winBar)
        m_winBar->setVisible(height > 0);
    LayoutFrame();
    update();
}

void CQDiaglog::RestoreWindow()
{
    // The bar holds the maximised state, so a window without one has nothing to restore.
    if (!m_winBar || !m_winBar->IsMaximised())
        return;
    m_winBar->SetMaximised(false);
    setGeometry(m_restoreRect);
    LayoutFrame();
}

bool CQDiaglog::IsMaximised() const
{
    return m_winBar && m_winBar->IsMaximised();
}

QRect CQDiaglog::InnerArea() const
{
    // A QRect made from two points includes both: an 800 by 600 window with a 32-pixel bar spans
    // columns 1 to 798 and rows 33 to 598, that is 798 by 566.
    return QRect(QPoint(1, 1 + m_barHeight), QPoint(m_windowRect.width() - 2, m_windowRect.height() - 2));
}

void CQDiaglog::PaintFrame(QPainter &painter, const QRect &rect)
{
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
    // reduced to keep the right and bottom edges visible.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

void CQDiaglog::MaximiseOrRestore()
{
    if (!m_winBar)
        return;
    if (m_winBar->IsMaximised()) {
        RestoreWindow();
    } else {
        // The first maximise right after initialisation restores to the window centred on
        // the work area, at the size it has now: a window that set its size after the
        // base initialised (as every derived window does) keeps it, instead of coming
        // back at the inner area it had before.
        if (m_justInitialised) {
            m_justInitialised = false;
            QRect centred(QPoint(0, 0), size());
            centred.moveCenter(WorkArea().center());
            m_restoreRect = centred;
        } else {
            // Must be read before setGeometry below, while the window still has its restored
            // place.
            m_restoreRect = geometry();
        }

        m_winBar->SetMaximised(true);
        setGeometry(WorkArea());
        LayoutFrame();
    }
    LayoutFrame();
    update();
}

intptr_t CQDiaglog::OnMessage(const platform::Message &message)
{
    if (message.id != msg::kWinBarAction)
        return 0;
    switch (message.wparam) {
    case CXWinBar::kActionMove:
        // The message carries an offset from the present position, not a target; a maximised
        // window stays where it is.
        if (m_winBar && !m_winBar->IsMaximised()) {
            move(pos() + message.data.toPoint());
            LayoutFrame();
        }
        break;
    case CXWinBar::kActionMaximiseRestore:
        MaximiseOrRestore();
        break;
    case CXWinBar::kActionClose:
        accept();
        break;
    case CXWinBar::kActionMinimise:
        showMinimized();
        break;
    default:
        break;
    }
    return 0;
}

void CQDiaglog::showEvent(QShowEvent *event)
{
    Initialise();
    QDialog::showEvent(event);
}

void CQDiaglog::paintEvent(QPaintEvent *)
{
    // Qt paints into its backing store, an off-screen buffer shown in one piece.
    QPainter painter(this);
    // The fill is grown by a pixel to reach under the border, which is therefore drawn after it.
    painter.fillRect(InnerArea().adjusted(-1, -1, 1, 1), palette().window());
    PaintFrame(painter, m_windowRect);
}

void CQDiaglog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    LayoutFrame();
}

void CQDiaglog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowTitleChange && m_winBar)
        m_winBar->SetTitle(windowTitle());
    QDialog::changeEvent(event);
}

void CQDiaglog::OnEscape() {}

void CQDiaglog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would press a default button on Enter and reject on Esc; accepting the keys here
    // prevents both for a key that gets past the filter.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
