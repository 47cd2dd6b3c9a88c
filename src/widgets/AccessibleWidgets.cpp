#include "AccessibleWidgets.h"

#include "CDSButton.h"
#include "CTabStrip.h"
#include "CToolCellButton.h"

#include <QAccessible>
#include <QWidget>

namespace {

constexpr const char *kAccessibleRole = "tervioAccessibleRole";

// One tab of a strip: a page tab named by its page's caption, selected while its page is
// shown; its press action shows the page.
class AccessibleTab : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleTab(CTabStrip *strip, int page) : m_strip(strip), m_page(page) {}

    bool isValid() const override { return m_strip && m_page < m_strip->PageCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_strip ? m_strip->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_strip); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return m_strip->TabCaption(m_page);
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = m_strip->TabRect(m_page);
        return QRect(m_strip->mapToGlobal(tab.topLeft()), tab.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = m_strip->Current() == m_page;
        s.focused = s.selected && m_strip->hasFocus();
        s.invisible = !m_strip->isVisible();
        s.disabled = !m_strip->isEnabled();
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
            m_strip->SelectTab(m_page);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<CTabStrip> m_strip;
    int m_page;
};

QAccessibleInterface *Factory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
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

void SetAccessibleRole(QWidget *widget, QAccessible::Role role)
{
    InstallAccessibleWidgets();
    widget->setProperty(kAccessibleRole, int(role));
}

void InstallAccessibleWidgets()
{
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

AccessibleTabStrip::AccessibleTabStrip(QWidget *strip) : QAccessibleWidget(strip, QAccessible::PageTabList) {}

AccessibleTabStrip::~AccessibleTabStrip()
{
    for (const QAccessible::Id id : std::as_const(m_tabs))
        QAccessible::deleteAccessibleInterface(id);
}

CTabStrip *AccessibleTabStrip::Strip() const
{
    return static_cast<CTabStrip *>(widget());
}

QList<int> AccessibleTabStrip::TabbedPages() const
{
    QList<int> pages;
    for (int i = 0; i < Strip()->PageCount(); ++i)
        if (!Strip()->TabCaption(i).isEmpty())
            pages.append(i);
    return pages;
}

QAccessibleInterface *AccessibleTabStrip::Tab(int page) const
{
    auto found = m_tabs.constFind(page);
    if (found != m_tabs.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto *tab = new AccessibleTab(Strip(), page);
    m_tabs.insert(page, QAccessible::registerAccessibleInterface(tab));
    return tab;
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
        return Tab(pages[index]);
    return QAccessibleWidget::child(index - int(pages.size()));
}

int AccessibleTabStrip::indexOfChild(const QAccessibleInterface *child) const
{
    const QList<int> pages = TabbedPages();
    for (int i = 0; i < pages.size(); ++i) {
        auto found = m_tabs.constFind(pages[i]);
        if (found != m_tabs.constEnd() && QAccessible::accessibleInterface(*found) == child)
            return i;
    }
    const int widgetIndex = QAccessibleWidget::indexOfChild(child);
    return widgetIndex < 0 ? -1 : widgetIndex + int(pages.size());
}

QAccessibleInterface *AccessibleTabStrip::childAt(int x, int y) const
{
    for (const int page : TabbedPages()) {
        QAccessibleInterface *tab = Tab(page);
        if (tab->rect().contains(x, y))
            return tab;
    }
    return QAccessibleWidget::childAt(x, y);
}
