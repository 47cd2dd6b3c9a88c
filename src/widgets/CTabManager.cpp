#include "CTabManager.h"

#include "CTabCellView.h"
#include "CTabPageFactory.h"

CTabManager::CTabManager(QWidget *parent) : CTabStrip(parent) {}

CTabCellView *CTabManager::AddPage(const QString &kind)
{
    auto page = CTabPageFactory::Create(kind);
    return page ? AddPage(std::move(page)) : nullptr;
}

CTabCellView *CTabManager::AddPage(std::unique_ptr<CTabCellView> page)
{
    if (!page)
        return nullptr;
    CTabCellView *raw = page.release(); // from here a child of the strip
    raw->Create(QString(), this, m_nextPageId++, true);
    m_pages.append(raw);
    Layout(Current());
    update();
    return raw;
}

CTabCellView *CTabManager::Page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index].data() : nullptr;
}

QWidget *CTabManager::PageWidget(int index) const
{
    return Page(index);
}

QString CTabManager::PageCaption(int index) const
{
    const CTabCellView *page = Page(index);
    return page ? page->Caption() : QString();
}

QRect CTabManager::PageTabRect(int index) const
{
    const CTabCellView *page = Page(index);
    return page ? page->TabRect() : QRect();
}

void CTabManager::SetPageTabRect(int index, const QRect &rect)
{
    if (CTabCellView *page = Page(index))
        page->SetTabRect(rect);
}
