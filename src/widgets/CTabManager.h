#pragma once

#include "CTabStrip.h"

#include <QList>
#include <QPointer>

#include <memory>

class CTabCellView;

// Tab strip whose pages are custom windows (CTabCellView), made by kind through
// CTabPageFactory or given ready-made. Pages get the control numbers 354561, 354562, ...
// in the order added. UI thread.
class CTabManager : public CTabStrip
{
    Q_OBJECT
public:
    static constexpr int kFirstPageId = 354561;

    explicit CTabManager(QWidget *parent = nullptr);

    // Makes a page of the registered kind and adds it; null for an unknown kind.
    CTabCellView *AddPage(const QString &kind);
    template <class Page> Page *AddPage()
    {
        auto page = std::make_unique<Page>();
        Page *raw = page.get();
        AddPage(std::unique_ptr<CTabCellView>(page.release()));
        return raw;
    }
    // Takes a made page, creates its window in the strip and shows the current page.
    CTabCellView *AddPage(std::unique_ptr<CTabCellView> page);

    int PageCount() const override { return static_cast<int>(m_pages.size()); }
    CTabCellView *Page(int index) const;

protected:
    QWidget *PageWidget(int index) const override;
    QString PageCaption(int index) const override;
    QRect PageTabRect(int index) const override;
    void SetPageTabRect(int index, const QRect &rect) override;
    bool RepaintMovedPages() const override { return false; }

private:
    QList<QPointer<CTabCellView>> m_pages;
    int m_nextPageId = kFirstPageId;
};
