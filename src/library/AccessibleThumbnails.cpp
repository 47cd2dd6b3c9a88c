/*
 * Presents the thumbnail strip to assistive technology through a factory that Qt's accessibility
 * layer calls. The factory wraps the view in a list interface, which hands out one item for each
 * picture and leaves the rest to the view's child widgets. Neither class keeps a copy of names,
 * places or selection: every answer is read from the view at the moment of asking, so items follow
 * scrolling and deletion without being told.
 */
#include "AccessibleThumbnails.h"

#include "CThumbnailView.h"
#include "widgets/AccessibleWidgets.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// One picture of the strip: named by its file, selected as the strip shows it; its press
// selects it as a click does.
class AccessibleThumbnail : public AccessibleItem
{
public:
    AccessibleThumbnail(CThumbnailView *view, int index) : AccessibleItem(view), m_index(index) {}

    // An item knows its picture by position only. After a deletion in a strip of 5, items 0 to 3
    // stay valid and speak for whatever now stands there, while item 4 turns invalid.
    bool isValid() const override { return View() && m_index < View()->CellCount(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? View()->CellName(m_index) : QString();
    }
    QRect rect() const override { return isValid() ? OnScreen(View()->CellRect(m_index)) : QRect(); }

protected:
    bool Selected() const override { return View()->IsCellSelected(m_index); }
    void Press() override { View()->SelectCell(m_index); }

private:
    CThumbnailView *View() const { return static_cast<CThumbnailView *>(Owner()); }
    int m_index;
};

// The strip: a list whose children are its pictures, then its scroll bar.
class AccessibleThumbnailList : public QAccessibleWidget
{
public:
    explicit AccessibleThumbnailList(QWidget *view)
        : QAccessibleWidget(view, QAccessible::List),
          m_items([view](int index) { return new AccessibleThumbnail(static_cast<CThumbnailView *>(view), index); })
    { }

    int childCount() const override { return View()->CellCount() + QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        const int cells = View()->CellCount();
        if (index < 0)
            return nullptr;
        // With 3 pictures, indexes 0 to 2 are items and index 3 is child widget 0. indexOfChild
        // must apply the same shift in reverse.
        if (index < cells)
            return m_items.At(index);
        return QAccessibleWidget::child(index - cells);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int item = m_items.IndexOf(child);
        // An item past the end is reported as no child, because its old number now belongs to a
        // child widget.
        if (item >= 0)
            return item < View()->CellCount() ? item : -1;
        const int widgetIndex = QAccessibleWidget::indexOfChild(child);
        return widgetIndex < 0 ? -1 : widgetIndex + View()->CellCount();
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < View()->CellCount(); ++i) {
            QAccessibleInterface *item = m_items.At(i);
            if (item->rect().contains(x, y))
                return item;
        }
        return QAccessibleWidget::childAt(x, y);
    }

private:
    CThumbnailView *View() const { return static_cast<CThumbnailView *>(widget()); }

    AccessibleItems m_items;
};

QAccessibleInterface *Factory(const QString &className, QObject *object)
{
    // Qt asks with one class name at a time, going up the inheritance chain. Null means not
    // handled here and lets the search go on.
    if (className == QLatin1String("CThumbnailView") && object && object->isWidgetType())
        return new AccessibleThumbnailList(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void InstallAccessibleThumbnails()
{
    // The static's initialiser runs on the first call only, so further views do not register the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}
