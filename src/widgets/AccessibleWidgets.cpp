/*
 * Supplies Qt's accessibility with interfaces for custom-drawn controls. Once
 * InstallAccessibleWidgets has registered Factory, Qt calls it for an object and gets a button, a
 * tab strip or a plain widget with a chosen role. Tabs have no widget, so the strip's interface
 * makes them through AccessibleItems, which registers them with Qt and keeps their ids by page
 * number. Requests then go back to the controls: a press ends in Click or SelectTab.
 */
#include "AccessibleWidgets.h"

#include "CDSButton.h"
#include "CTabStrip.h"
#include "CToolCellButton.h"

#include <QAccessible>
#include <QWidget>

namespace {

// Name of the dynamic property that carries a role from SetAccessibleRole to Factory.
constexpr const char *kAccessibleRole = "tervioAccessibleRole";

// One tab of a strip: a page tab named by its page's caption, selected while its page is
// shown; its press action shows the page.
class AccessibleTab : public AccessibleItem
{
public:
    AccessibleTab(CTabStrip *strip, int page) : AccessibleItem(strip), m_page(page) {}

    // A screen reader may hold a tab after its strip is gone or has fewer pages, so the other
    // queries test this before they use the strip.
    bool isValid() const override { return Strip() && m_page < Strip()->PageCount(); }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? Strip()->TabCaption(m_page) : QString();
    }
    QRect rect() const override { return isValid() ? OnScreen(Strip()->TabRect(m_page)) : QRect(); }

protected:
    // Uses the strip unchecked, as Press does: state() and doAction call them only after
    // isValid().
    bool Selected() const override { return Strip()->Current() == m_page; }
    void Press() override { Strip()->SelectTab(m_page); }

private:
    CTabStrip *Strip() const { return static_cast<CTabStrip *>(Owner()); }
    int m_page;
};

// Qt asks with the object's own class name first and then with those of its base classes, so a
// class derived from one of these buttons is matched too. Null leaves the object to Qt's other
// factories.
QAccessibleInterface *Factory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Looked at before the class names, so a role set by SetAccessibleRole wins over the button
    // and tab strip interfaces.
    const QVariant role = widget->property(kAccessibleRole);
    if (role.isValid())
        return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    if (className == QLatin1String("CToolCellButton"))
        return new AccessibleButton(
            widget, [](QWidget *w) { static_cast<CToolCellButton *>(w)->Click(); },
            [](const QWidget *w) { return static_cast<const CToolCellButton *>(w)->CommandEnabled(); });
    if (className == QLatin1String("CDSButton"))
        return new AccessibleButton(widget, [](QWidget *w) { static_cast<CDSButton *>(w)->Click(); });
    if (className == QLatin1String("CTabStrip"))
        return new AccessibleTabStrip(widget);
    return nullptr;
}

} // namespace

// Set the role before anything asks for the widget's interface: Factory reads the property only
// when it makes one. Installing here covers plain widgets that do not install the factory
// themselves.
void SetAccessibleRole(QWidget *widget, QAccessible::Role role)
{
    InstallAccessibleWidgets();
    widget->setProperty(kAccessibleRole, int(role));
}

void InstallAccessibleWidgets()
{
    // A function-local static runs its initialiser once, so every control may call this freely.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

AccessibleButton::AccessibleButton(QWidget *widget, Click click, Enabled commandEnabled)
    : QAccessibleWidget(widget, QAccessible::Button), m_click(click), m_commandEnabled(commandEnabled)
{ }

QAccessible::State AccessibleButton::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // A tool cell can be an enabled widget whose command is not available; both count as disabled.
    // Buttons without the callback go by the widget alone.
    if (m_commandEnabled && !m_commandEnabled(widget()))
        s.disabled = true;
    return s;
}

QStringList AccessibleButton::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames(); // the focus action
    if (!state().disabled)
        names.prepend(pressAction());
    return names;
}

void AccessibleButton::doAction(const QString &actionName)
{
    if (actionName != pressAction())
        QAccessibleWidget::doAction(actionName);
    else if (!state().disabled)
        m_click(widget());
}

QStringList AccessibleButton::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == pressAction())
        return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

AccessibleTabStrip::AccessibleTabStrip(QWidget *strip)
    : QAccessibleWidget(strip, QAccessible::PageTabList),
      m_tabs([strip](int page) { return new AccessibleTab(static_cast<CTabStrip *>(strip), page); })
{ }

CTabStrip *AccessibleTabStrip::Strip() const
{
    return static_cast<CTabStrip *>(widget());
}

// Maps child positions to page numbers. Pages captioned "A", "" and "C" give {0, 2}, so child 1 is
// page 2 and child 2 is the strip's first child widget. The list is built anew on each call, so
// caption changes show at once.
QList<int> AccessibleTabStrip::TabbedPages() const
{
    QList<int> pages;
    for (int i = 0; i < Strip()->PageCount(); ++i)
        if (!Strip()->TabCaption(i).isEmpty())
            pages.append(i);
    return pages;
}

int AccessibleTabStrip::childCount() const
{
    return int(TabbedPages().size()) + QAccessibleWidget::childCount();
}

QAccessibleInterface *AccessibleTabStrip::child(int index) const
{
    const QList<int> pages = TabbedPages();
    if (index < 0)
        return nullptr;
    if (index < pages.size())
        return m_tabs.At(pages[index]);
    return QAccessibleWidget::child(index - int(pages.size()));
}

int AccessibleTabStrip::indexOfChild(const QAccessibleInterface *child) const
{
    const QList<int> pages = TabbedPages();
    // A tab made earlier stays in m_tabs even if its page has since lost its caption; it is then
    // not in pages and the result is -1.
    const int page = m_tabs.IndexOf(child);
    if (page >= 0)
        return int(pages.indexOf(page));
    const int widgetIndex = QAccessibleWidget::indexOfChild(child);
    return widgetIndex < 0 ? -1 : widgetIndex + int(pages.size());
}

// Coordinates are on the screen, as are the rectangles the tabs return. Tabs are tried before the
// child widgets, in the same order as child() numbers them.
QAccessibleInterface *AccessibleTabStrip::childAt(int x, int y) const
{
    for (const int page : TabbedPages()) {
        QAccessibleInterface *tab = m_tabs.At(page);
        if (tab->rect().contains(x, y))
            return tab;
    }
    return QAccessibleWidget::childAt(x, y);
}

QWindow *AccessibleItem::window() const
{
    return m_owner ? m_owner->window()->windowHandle() : nullptr;
}

QAccessibleInterface *AccessibleItem::parent() const
{
    return QAccessible::queryAccessibleInterface(m_owner);
}

void *AccessibleItem::interface_cast(QAccessible::InterfaceType type)
{
    // Qt finds a part's actions only through this call. The cast is needed because the action
    // interface is the second base and lies at another address than the object.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
}

void AccessibleItem::doAction(const QString &actionName)
{
    if (isValid() && actionName == pressAction())
        Press();
}

QRect AccessibleItem::OnScreen(const QRect &inOwner) const
{
    return m_owner ? QRect(m_owner->mapToGlobal(inOwner.topLeft()), inOwner.size()) : QRect();
}

// The parts have no QObject whose end would remove them from Qt's registry, so they are deleted
// here by id.
AccessibleItems::~AccessibleItems()
{
    for (const QAccessible::Id id : std::as_const(m_ids))
        QAccessible::deleteAccessibleInterface(id);
}

// Returns the same interface for an index each time, so clients can compare pointers and IndexOf
// can find it. Registering hands the new item to Qt's registry, which is why only the id is kept.
QAccessibleInterface *AccessibleItems::At(int index) const
{
    auto found = m_ids.constFind(index);
    if (found != m_ids.constEnd())
        return QAccessible::accessibleInterface(*found);
    AccessibleItem *item = m_make(index);
    m_ids.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int AccessibleItems::IndexOf(const QAccessibleInterface *item) const
{
    for (auto it = m_ids.constBegin(); it != m_ids.constEnd(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == item)
            return it.key();
    return -1;
}

QAccessible::State AccessibleItem::state() const
{
    QAccessible::State s;
    // Returns before Selected() and the owner are touched, as either may be gone.
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.selectable = true;
    s.focusable = true;
    s.selected = Selected();
    // The owner holds the real keyboard focus; its selected part is reported as having it.
    s.focused = s.selected && m_owner->hasFocus();
    s.invisible = !m_owner->isVisible();
    s.disabled = !m_owner->isEnabled();
    s.offscreen = !OnScreen(m_owner->rect()).intersects(rect()); // scrolled out of sight
    return s;
}
