#pragma once

#include "CTabCellView.h"
#include "CTabStripPages.h"

#include <memory>

// Tab strip whose pages are custom windows (CTabCellView), made by kind through
// CTabPageFactory or given ready-made. Pages get the control numbers 354561, 354562, ...
// in the order added. UI thread.
class CTabManager : public CTabStripPages<CTabCellView>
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

protected:
    bool RepaintMovedPages() const override { return false; }

private:
    int m_nextPageId = kFirstPageId;
};
