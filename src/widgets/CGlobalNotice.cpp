/*
 * Builds an always-on-top box of fixed size and repaints it with one centred line whenever its
 * text is set.
 */
#include "CGlobalNotice.h"

#include "FontMetricsUtil.h"
#include "WidgetColours.h"
#include "platform/DialogTemplate.h"

#include <QPainter>

namespace {
constexpr int kWidthUnits = 388;
constexpr int kHeightUnits = 23;
constexpr int kCellHeight = 32;
} // namespace

CGlobalNotice::CGlobalNotice(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt does not erase the background under this attribute, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowOpacity(kOpacity);
    m_font = FontForCellHeight(QStringLiteral("黑体"), kCellHeight);
    // The box is measured in dialog units of the widget's own font, not of m_font, so the large
    // text does not change its size.
    const platform::DialogUnits units(font());
    resize(units.MapX(kWidthUnits), units.MapY(kHeightUnits));
}

void CGlobalNotice::SetNoticeText(const QString &text)
{
    m_text = text;
    update();
}

void CGlobalNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(colours::kNoticeBackground));
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_text);
}
