#include "AccessibleThumbnails.h"

#include "CThumbnailView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace {

class AccessibleThumbnail : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleThumbnail(CThumbnailView *view, int index) : m_view(view), m_index(index) {}

    bool isValid() const override { return m_view && m_index < m_view->CellCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? m_view->CellName(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect square = m_view->CellRect(m_index);
        return QRect(m_view->mapToGlobal(square.topLeft()), square.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = m_view->IsCellSelected(m_index);
        s.focusable = true;
        s.focused = s.selected && m_view->hasFocus();
        const QRect square = m_view->CellRect(m_index);
        s.offscreen = !m_view->rect().intersects(square);
        s.invisible = !m_view->isVisible();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        if (isValid() && actionName == pressAction())
            m_view->SelectCell(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<CThumbnailView> m_view;
    int m_index;
};

// The strip: a list whose children are its pictures, then its scroll bar.
class AccessibleThumbnailList : public QAccessibleWidget
{
public:
    explicit AccessibleThumbnailList(QWidget *view) : QAccessibleWidget(view, QAccessible::List) {}
    ~AccessibleThumbnailList() override
    {
        for (const QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return View()->CellCount() + QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        const int cells = View()->CellCount();
        if (index < 0)
            return nullptr;
        if (index < cells)
            return Item(index);
        return QAccessibleWidget::child(index - cells);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
            if (it.key() < View()->CellCount() && QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        const int widgetIndex = QAccessibleWidget::indexOfChild(child);
        return widgetIndex < 0 ? -1 : widgetIndex + View()->CellCount();
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < View()->CellCount(); ++i) {
            QAccessibleInterface *item = Item(i);
            if (item->rect().contains(x, y))
                return item;
        }
        return QAccessibleWidget::childAt(x, y);
    }

private:
    CThumbnailView *View() const { return static_cast<CThumbnailView *>(widget()); }
    QAccessibleInterface *Item(int index) const
    {
        auto found = m_items.constFind(index);
        if (found != m_items.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto *item = new AccessibleThumbnail(View(), index);
        m_items.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    mutable QHash<int, QAccessible::Id> m_items;
};

QAccessibleInterface *Factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("CThumbnailView") && object && object->isWidgetType())
        return new AccessibleThumbnailList(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void InstallAccessibleThumbnails()
{
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}
