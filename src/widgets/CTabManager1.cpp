#include "CTabManager1.h"

#include "CTabCellView1.h"

CTabManager1::CTabManager1(QWidget *parent) : CTabStrip(parent) {}

CTabCellView1 *CTabManager1::AddPage(CTabCellView1 *page)
{
    if (!page)
        return nullptr;
    page->CreatePage(this);
    m_pages.append(page);
    Layout(Current());
    update();
    return page;
}

void CTabManager1::SetTarget(MessageTarget *target)
{
    for (const QPointer<CTabCellView1> &page : m_pages)
        if (page)
            page->SetTarget(target);
}

CTabCellView1 *CTabManager1::Page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index].data() : nullptr;
}

QWidget *CTabManager1::PageWidget(int index) const
{
    return Page(index);
}

QString CTabManager1::PageCaption(int index) const
{
    const CTabCellView1 *page = Page(index);
    return page ? page->Caption() : QString();
}

QRect CTabManager1::PageTabRect(int index) const
{
    const CTabCellView1 *page = Page(index);
    return page ? page->TabRect() : QRect();
}

void CTabManager1::SetPageTabRect(int index, const QRect &rect)
{
    if (CTabCellView1 *page = Page(index))
        page->SetTabRect(rect);
}
