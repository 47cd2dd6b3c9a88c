#include "CXWinBar.h"

#include "CDSButton.h"
#include "DrawStyle.h"
#include "GlowText.h"
#include "Gradients.h"
#include "imagekit/Picture.h"
#include "platform/Messages.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <utility>

namespace {

constexpr int kGlyphHeight = 16;
constexpr int kMargin = 5;
constexpr int kGap = 2;
constexpr int kTitleX = 10;
constexpr int kTitleSize = 24;

// Rows of the four variants of each glyph in the window bar pictures: normal, pressed,
// an unused one, and the light hover variant.
constexpr int kRestoreRows[4] = {2, 24, 46, 68};
constexpr int kMinimiseRows[4] = {90, 112, 134, 156};
constexpr int kMaximiseRows[4] = {178, 200, 222, 244};
constexpr int kCloseRows[4] = {5, 27, 49, 71};

void GiveGlyphs(CDSButton *button, const QImage &sheet, const int (&rows)[4])
{
    if (sheet.isNull())
        return;
    auto cut = [&](int row) { return sheet.copy(0, row, sheet.width(), kGlyphHeight); };
    button->SetPictures(cut(rows[0]), cut(rows[3]), cut(rows[1]));
}

// A picture of the program's resources, decoded by the image kit: Qt's own reader
// would first load every image format plugin of the system to ask whether it reads PNG.
QImage ResourcePicture(const QString &path)
{
    imagekit::Picture picture;
    return picture.LoadResource(path) ? picture.View() : QImage();
}

} // namespace

CXWinBar::CXWinBar(int barFlags, QWidget *parent) : QWidget(parent), m_barFlags(barFlags)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QImage frameGlyphs = ResourcePicture(QStringLiteral(":/res/132.png"));
    const QImage closeGlyphs = ResourcePicture(QStringLiteral(":/res/3.png"));
    m_restore = new CDSButton(this, kRestoreId);
    m_minimise = new CDSButton(this, kMinimiseId);
    m_close = new CDSButton(this, kCloseId);
    m_maximise = new CDSButton(this, kMaximiseId);
    for (CDSButton *button : {m_restore, m_minimise, m_close, m_maximise})
        button->resize(0, 0);
    GiveGlyphs(m_restore, frameGlyphs, kRestoreRows);
    GiveGlyphs(m_minimise, frameGlyphs, kMinimiseRows);
    GiveGlyphs(m_maximise, frameGlyphs, kMaximiseRows);
    GiveGlyphs(m_close, closeGlyphs, kCloseRows);
    // Picture buttons have no caption: their names and tips say what they do.
    const std::pair<CDSButton *, QString> names[] = {{m_restore, tr("还原")},
                                                     {m_minimise, tr("最小化")},
                                                     {m_close, tr("关闭")},
                                                     {m_maximise, tr("最大化")}};
    for (const auto &[button, name] : names) {
        button->setAccessibleName(name);
        button->setToolTip(name);
    }
    UpdateButtons();
    LayoutButtons();
}

CXWinBar::~CXWinBar() = default;

void CXWinBar::SetTitle(const QString &title)
{
    if (title != m_title && !title.isEmpty())
        m_preparedTitle = std::make_unique<GlowTextPreparation>(DrawStyle(), QStringList{title}, kTitleSize, devicePixelRatioF());
    m_title = title;
    // Screen readers know the bar by the title it shows, as the window itself.
    setAccessibleName(title);
    update();
}

void CXWinBar::SetMaximised(bool maximised)
{
    m_maximised = maximised;
    UpdateButtons();
}

void CXWinBar::SetBarFlags(int barFlags)
{
    m_barFlags = barFlags;
    UpdateButtons();
}

void CXWinBar::UpdateButtons()
{
    bool restore = m_maximised;
    bool maximise = !m_maximised;
    bool minimise = true;
    if (!(m_barFlags & kFlagMaximise))
        restore = maximise = false;
    if (!(m_barFlags & kFlagMinimise))
        minimise = false;
    m_restore->setVisible(restore);
    m_maximise->setVisible(maximise);
    m_minimise->setVisible(minimise);
    m_close->setVisible(true);
}

CDSButton *CXWinBar::Button(int id) const
{
    switch (id) {
    case kRestoreId:
        return m_restore;
    case kMinimiseId:
        return m_minimise;
    case kCloseId:
        return m_close;
    case kMaximiseId:
        return m_maximise;
    default:
        return nullptr;
    }
}

void CXWinBar::LayoutButtons()
{
    // Fixed slots from the right, whichever buttons are hidden: close, then restore
    // and maximise sharing one slot, then minimise.
    int x = width() - kMargin;
    m_close->move(x - m_close->width(), kMargin);
    x -= m_close->width() + kGap;
    m_restore->move(x - m_restore->width(), kMargin);
    m_maximise->move(x - m_maximise->width(), kMargin);
    x -= m_maximise->width() + kGap;
    m_minimise->move(x - m_minimise->width(), kMargin);
}

void CXWinBar::Request(int action)
{
    platform::PostMessage(dynamic_cast<platform::MessageTarget *>(parentWidget()), msg::kWinBarAction, action);
}

intptr_t CXWinBar::OnMessage(const platform::Message &message)
{
    if (message.id != msg::kButtonClicked)
        return 0;
    switch (message.wparam) {
    case kCloseId:
        Request(kActionClose);
        break;
    case kRestoreId:
    case kMaximiseId:
        Request(kActionMaximiseRestore);
        break;
    case kMinimiseId:
        Request(kActionMinimise);
        break;
    default:
        break;
    }
    return 0;
}

void CXWinBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawStyle style;
    FillGlassGradient(painter, rect(), style);
    if (!m_title.isEmpty())
        DrawGlowText(style, painter, m_title, kTitleX, 0, kTitleSize);
}

void CXWinBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutButtons();
}

void CXWinBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_systemMoveTried = false;
    m_pressPoint = event->position().toPoint();
}

void CXWinBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // Where the window system moves windows itself (Wayland, and X11 window managers),
    // it is asked to; it knows the screens and snapping. Otherwise the window follows
    // the pointer by the offsets below.
    if (!m_systemMoveTried && !m_maximised) {
        m_systemMoveTried = true;
        QWindow *handle = window()->windowHandle();
        if (handle && handle->startSystemMove()) {
            m_dragging = false;
            return;
        }
    }
    m_dragOffset = event->position().toPoint() - m_pressPoint;
    if (m_dragOffset.isNull())
        return;
    // Sent, not queued: the window has moved before the next pointer event is
    // measured against the bar, so a burst of moves cannot add up to more than the
    // pointer travelled.
    platform::Message request{msg::kWinBarAction, kActionMove, 0, {}, QVariant::fromValue(m_dragOffset)};
    platform::SendMessage(dynamic_cast<platform::MessageTarget *>(parentWidget()), request);
}

void CXWinBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

void CXWinBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && (m_barFlags & kFlagMaximise))
        Request(kActionMaximiseRestore);
}
