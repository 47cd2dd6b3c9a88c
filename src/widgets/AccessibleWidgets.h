#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <functional>

class CTabStrip;

// What screen readers and desktop automation see of the program's own controls: tool
// cells and picture buttons are push buttons whose press action does what a click
// does; a tab strip is a list of page tabs, each selected by its press action, followed
// by the controls of the page shown. Interfaces are made by Qt's accessibility on
// demand, on the UI thread.

// Registers the interfaces with Qt once; each control calls it when it is made.
void InstallAccessibleWidgets();
// Makes screen readers see the widget in that role (a picture view as a graphic, say).
void SetAccessibleRole(QWidget *widget, QAccessible::Role role);

// A part of a control that has no widget of its own (a tab, a picture of a list): what
// screen readers ask of any such part, its press action included. Derived parts give
// their role, name, place and state, and what their press does. Owned by Qt's registry
// of interfaces (see AccessibleItems); UI thread.
class AccessibleItem : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit AccessibleItem(QWidget *owner) : m_owner(owner) {}

    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    void *interface_cast(QAccessible::InterfaceType type) override;
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    // Selectable and focusable parts, selected as Selected() says; the owner's
    // visibility, focus and enabled state apply.
    QAccessible::State state() const override;

protected:
    QWidget *Owner() const { return m_owner; }
    // The part's rectangle in its owner, on the screen.
    QRect OnScreen(const QRect &inOwner) const;
    virtual bool Selected() const = 0;
    virtual void Press() = 0;

private:
    QPointer<QWidget> m_owner;
};

// The parts of one control, made on first demand and kept by index in Qt's registry
// until the control's interface goes. Member of that interface; UI thread.
class AccessibleItems
{
public:
    using Make = std::function<AccessibleItem *(int index)>;
    explicit AccessibleItems(Make make) : m_make(std::move(make)) {}
    ~AccessibleItems();
    AccessibleItems(const AccessibleItems &) = delete;
    AccessibleItems &operator=(const AccessibleItems &) = delete;

    QAccessibleInterface *At(int index) const;
    // The index of a part made here, or -1.
    int IndexOf(const QAccessibleInterface *item) const;

private:
    Make m_make;
    mutable QHash<int, QAccessible::Id> m_ids;
};

// A control drawn by the program that acts like a push button. Press calls click.
class AccessibleButton : public QAccessibleWidget
{
public:
    using Click = void (*)(QWidget *);
    using Enabled = bool (*)(const QWidget *);
    AccessibleButton(QWidget *widget, Click click, Enabled commandEnabled = nullptr);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    Click m_click;
    Enabled m_commandEnabled;
};

// A tab strip: its page tabs first, then its child controls as any widget has them.
class AccessibleTabStrip : public QAccessibleWidget
{
public:
    explicit AccessibleTabStrip(QWidget *strip);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    CTabStrip *Strip() const;
    // The pages that have a tab, in order.
    QList<int> TabbedPages() const;

private:
    AccessibleItems m_tabs;
};
