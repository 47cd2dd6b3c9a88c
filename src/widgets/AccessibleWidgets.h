#pragma once

#include <QAccessibleWidget>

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
    ~AccessibleTabStrip() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    CTabStrip *Strip() const;
    // The pages that have a tab, in order.
    QList<int> TabbedPages() const;

private:
    QAccessibleInterface *Tab(int page) const;

    mutable QHash<int, QAccessible::Id> m_tabs;
};
