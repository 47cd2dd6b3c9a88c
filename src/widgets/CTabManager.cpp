/*
 * Makes pages by kind or takes finished ones, gives each a window in the strip under the next
 * control number, and hands it to the base class's page list.
 */
#include "CTabManager.h"

#include "CTabCellView.h"
#include "CTabPageFactory.h"

CTabManager::CTabManager(QWidget *parent) : CTabStripPages(parent) {}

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
    // The window has to exist before AppendPage, which sizes and shows pages at once.
    raw->Create(QString(), this, m_nextPageId++, CCommonWnd::kVisible | CCommonWnd::kHScroll | CCommonWnd::kVScroll);
    AppendPage(raw);
    return raw;
}
