/*
 * Puts pages built by the caller into the strip and passes a report target on to them.
 */
#include "CTabManager1.h"

#include "CTabCellView1.h"

CTabManager1::CTabManager1(QWidget *parent) : CTabStripPages(parent) {}

CTabCellView1 *CTabManager1::AddPage(CTabCellView1 *page)
{
    if (!page)
        return nullptr;
    page->CreatePage(this);
    AppendPage(page);
    return page;
}

void CTabManager1::SetTarget(platform::MessageTarget *target)
{
    // Reaches the pages present now; one added later keeps the target it has. Destroyed pages read
    // as null and are skipped.
    for (const QPointer<CTabCellView1> &page : Pages())
        if (page)
            page->SetTarget(target);
}
