#pragma once

#include "CTabStrip.h"

#include <QList>
#include <QPointer>

class CTabCellView1;
class MessageTarget;

// Tab strip whose pages are dialog pages (CTabCellView1) constructed by the caller.
// UI thread.
class CTabManager1 : public CTabStrip
{
    Q_OBJECT
public:
    explicit CTabManager1(QWidget *parent = nullptr);

    // Creates the page in the strip, shows the current page; returns the page (null
    // for a null page).
    CTabCellView1 *AddPage(CTabCellView1 *page);
    // Hands the target to every page, in page order.
    virtual void SetTarget(MessageTarget *target);

    int PageCount() const override { return static_cast<int>(m_pages.size()); }
    CTabCellView1 *Page(int index) const;

protected:
    QWidget *PageWidget(int index) const override;
    QString PageCaption(int index) const override;
    QRect PageTabRect(int index) const override;
    void SetPageTabRect(int index, const QRect &rect) override;
    bool RepaintMovedPages() const override { return true; }

private:
    QList<QPointer<CTabCellView1>> m_pages;
};
