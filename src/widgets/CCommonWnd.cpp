#include "CCommonWnd.h"

#include "CXQMemDC.h"
#include "DialogTemplate.h"

#include <QPainter>

CCommonWnd::CCommonWnd(QWidget *parent) : QWidget(parent)
{
    SetOwnerPainted(false);
}

bool CCommonWnd::Create(const QString &text, QWidget *parent, int id, bool visible)
{
    if (!parent)
        return false;
    setParent(parent);
    setWindowTitle(text);
    SetDlgItemId(this, id);
    setVisible(visible);
    return true;
}

void CCommonWnd::SetOwnerPainted(bool ownerPainted)
{
    m_ownerPainted = ownerPainted;
    // Owner-painted windows cover every pixel themselves, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent, ownerPainted);
    setAutoFillBackground(!ownerPainted);
}

void CCommonWnd::FillBackground(QPainter &painter, const QRect &rect)
{
    painter.fillRect(rect, m_background);
}

void CCommonWnd::DrawContent(QPainter &, const QRect &) {}

void CCommonWnd::paintEvent(QPaintEvent *)
{
    if (!IsOwnerPainted())
        return;
    QPainter painter(this);
    CXQMemDC buffer(rect(), painter);
    FillBackground(buffer, rect());
    DrawContent(buffer, rect());
}
