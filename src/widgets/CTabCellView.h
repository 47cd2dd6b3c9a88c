#pragma once

#include "CCommonWnd.h"

#include <QRect>
#include <QString>

// A page of CTabManager: a custom window with a caption shown in the strip's tab. It
// is erased normally and its subclasses draw through their own children or paint
// handlers. UI thread.
class CTabCellView : public CCommonWnd
{
    Q_OBJECT
public:
    explicit CTabCellView(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    QRect TabRect() const { return m_tabRect; }
    void SetTabRect(const QRect &rect) { m_tabRect = rect; }

private:
    QString m_caption;
    QRect m_tabRect{0, 0, 0, 0};
};
