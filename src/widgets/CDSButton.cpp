/*
 * A button drawn from three pictures that reports its clicks to its parent. Mouse and key events
 * move m_state between normal, hover and pressed through SetState, and CurrentPicture picks what
 * paintEvent draws. A release counts only while the state is still pressed, and both kinds of
 * release end in Click, which accessibility calls directly.
 */
#include "CDSButton.h"

#include "AccessibleWidgets.h"
#include "CEnterEscFilter.h"

#include "platform/DialogTemplate.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CDSButton::CDSButton(QWidget *parent, int id) : QWidget(parent)
{
    InstallAccessibleWidgets();
    platform::SetDlgItemId(this, id);
    // Without tracking Qt sends moves only while a button is held, and mouseMoveEvent could not
    // restore the hover picture.
    setMouseTracking(true);
    // Reached with Tab; a mouse click does not take the focus.
    setFocusPolicy(Qt::TabFocus);
    setProperty(CEnterEscFilter::kPressesOnEnter, true);
    // Nothing is filled behind the picture, so its transparent parts show the parent.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

// All three pictures are needed: with one missing the button draws nothing and keeps its size. The
// normal picture sets the size, and the others are stretched to it when drawn.
void CDSButton::SetPictures(const QImage &normal, const QImage &hover, const QImage &pressed)
{
    m_pictures[kNormal] = normal;
    m_pictures[kHover] = hover;
    m_pictures[kPressed] = pressed;
    m_greyNormal = QImage();
    if (HasPictures()) {
        // Grey with the picture's own alpha kept, so the glyph stays a glyph.
        m_greyNormal = normal.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < m_greyNormal.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_greyNormal.scanLine(y));
            for (int x = 0; x < m_greyNormal.width(); ++x) {
                // qGray weighs the channels: (200, 100, 0) with alpha 128 becomes (118, 118, 118)
                // with alpha 128.
                const int grey = qGray(line[x]);
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
            }
        }
        resize(normal.size());
    }
    update();
}

bool CDSButton::HasPictures() const
{
    return !m_pictures[0].isNull() && !m_pictures[1].isNull() && !m_pictures[2].isNull();
}

QImage CDSButton::CurrentPicture() const
{
    if (!HasPictures())
        return {};
    // Comes before the state, so a disabled button looks grey even if it was hovered or pressed.
    if (!isEnabled())
        return m_greyNormal;
    return m_pictures[m_state];
}

void CDSButton::SetState(int state)
{
    if (m_state == state)
        return;
    m_state = state;
    update();
}

void CDSButton::paintEvent(QPaintEvent *)
{
    const QImage picture = CurrentPicture();
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect(), picture);
    if (hasFocus() && m_focus.FromKeyboard())
        DrawFocusMark(painter, rect());
}

void CDSButton::enterEvent(QEnterEvent *)
{
    // A press begun with the key survives the mouse coming in.
    if (m_state != kPressed)
        SetState(kHover);
}

void CDSButton::leaveEvent(QEvent *)
{
    SetState(kNormal);
}

void CDSButton::mouseMoveEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(event->position().toPoint());
    if (m_state == kPressed) {
        // Leaving while held ends the press: coming back and releasing is no click.
        if (!inside)
            SetState(kNormal);
        return;
    }
    if (event->buttons() & Qt::LeftButton)
        return; // a press that already left stays cancelled
    SetState(inside ? kHover : kNormal);
}

void CDSButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_state != kPressed)
        SetState(kPressed);
}

void CDSButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_state != kPressed)
        return;
    // Reset before Click, so nothing here touches the button after its message is sent. If the
    // mouse stays over it, the next move brings hover back.
    SetState(kNormal);
    if (rect().contains(event->position().toPoint()))
        Click();
}

// The one way out for mouse, key and accessibility presses, so the enabled test stands here. The
// parent gets the button's control number as wparam.
void CDSButton::Click()
{
    if (isEnabled())
        platform::SendMessage(dynamic_cast<platform::MessageTarget *>(parentWidget()), msg::kButtonClicked,
                              platform::DlgItemId(this));
}

void CDSButton::keyPressEvent(QKeyEvent *event)
{
    if (!IsPressKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Repeats of a held key are accepted but change nothing, so they cannot restore a press that
    // the mouse leaving has ended.
    if (!event->isAutoRepeat())
        SetState(kPressed);
    event->accept();
}

void CDSButton::keyReleaseEvent(QKeyEvent *event)
{
    // Only the real release of a press still in force clicks. A key pressed elsewhere before the
    // focus came here leaves the state unpressed and is passed on.
    if (!IsPressKey(event) || event->isAutoRepeat() || m_state != kPressed) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    SetState(underMouse() ? kHover : kNormal);
    Click();
}

void CDSButton::focusInEvent(QFocusEvent *event)
{
    m_focus.FocusIn(event->reason());
    QWidget::focusInEvent(event);
    update();
}

void CDSButton::focusOutEvent(QFocusEvent *event)
{
    m_focus.FocusOut();
    QWidget::focusOutEvent(event);
    update();
}

// Qt's default handler would treat this as a press. With it empty the state stays unpressed, and
// the release that follows returns early.
void CDSButton::mouseDoubleClickEvent(QMouseEvent *)
{
    // The second click of a double click is not a click.
}

void CDSButton::changeEvent(QEvent *event)
{
    // CurrentPicture switches between the grey and the coloured picture on this change.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
