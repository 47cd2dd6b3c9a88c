/*
 * Keeps a page's tab caption and repaints the parent, which draws it, on a change.
 */
#include "CTabCellView.h"

CTabCellView::CTabCellView(QWidget *parent) : CCommonWnd(parent) {}

void CTabCellView::SetCaption(const QString &caption)
{
    m_caption = caption;
    if (parentWidget())
        parentWidget()->update();
}
