/*
 * Holds a page's tab caption and puts the page into its strip on request.
 */
#include "CTabCellView1.h"

CTabCellView1::CTabCellView1(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

void CTabCellView1::SetCaption(const QString &caption)
{
    m_caption = caption;
    if (parentWidget())
        parentWidget()->update();
}

bool CTabCellView1::CreatePage(QWidget *parent)
{
    if (!parent)
        return false;
    if (parentWidget() != parent)
        setParent(parent);
    // The flag is set before the virtual call, so even a CreatePage from within OnInitDialog does
    // not build the controls twice.
    if (!m_created) {
        m_created = true;
        OnInitDialog();
    }
    // setParent hides a widget, so showing it has to come after.
    show();
    return true;
}
