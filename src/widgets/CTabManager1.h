#pragma once

#include "CTabCellView1.h"
#include "CTabStripPages.h"

namespace platform {
class MessageTarget;
}

// Tab strip whose pages are dialog pages (CTabCellView1) constructed by the caller.
// UI thread.
class CTabManager1 : public CTabStripPages<CTabCellView1>
{
    Q_OBJECT
public:
    explicit CTabManager1(QWidget *parent = nullptr);

    // Creates the page in the strip, shows the current page; returns the page (null
    // for a null page).
    CTabCellView1 *AddPage(CTabCellView1 *page);
    // Hands the target to every page, in page order.
    virtual void SetTarget(platform::MessageTarget *target);

protected:
    bool RepaintMovedPages() const override { return true; }
};
