#pragma once

#include "CTabStrip.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

// The page list of a tab strip whose pages are windows of type PageT (CTabCellView or
// CTabCellView1): each page knows its caption and keeps the rectangle of its tab. The
// pages are children of the strip; a page destroyed elsewhere reads as null. UI thread.
template <class PageT> class CTabStripPages : public CTabStrip
{
public:
    using CTabStrip::CTabStrip;

    int PageCount() const override { return static_cast<int>(m_pages.size()); }
    PageT *Page(int index) const { return index >= 0 && index < m_pages.size() ? m_pages[index].data() : nullptr; }

protected:
    // Adds a page whose window exists, and lays the strip out again.
    void AppendPage(PageT *page)
    {
        m_pages.append(page);
        this->PrepareCaption(PageCaption(int(m_pages.size()) - 1));
        this->Layout(this->Current());
        this->update();
    }
    const QList<QPointer<PageT>> &Pages() const { return m_pages; }

    QWidget *PageWidget(int index) const override { return Page(index); }
    QString PageCaption(int index) const override
    {
        const PageT *page = Page(index);
        return page ? page->Caption() : QString();
    }
    QRect PageTabRect(int index) const override
    {
        const PageT *page = Page(index);
        return page ? page->TabRect() : QRect();
    }
    void SetPageTabRect(int index, const QRect &rect) override
    {
        if (PageT *page = Page(index))
            page->SetTabRect(rect);
    }

private:
    QList<QPointer<PageT>> m_pages;
};
