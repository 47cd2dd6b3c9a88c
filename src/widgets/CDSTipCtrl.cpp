/*
 * Holds a map from widget to tip text: AddTool fills it and makes this object the widget's event
 * filter, and eventFilter looks the widget up when Qt asks for a tip.
 */
#include "CDSTipCtrl.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

CDSTipCtrl::CDSTipCtrl(QObject *parent) : QObject(parent) {}

void CDSTipCtrl::AddTool(QWidget *tool, const QString &text)
{
    if (!tool)
        return;
    // The filter and the destroyed connection are set up once per tool; registering it again only
    // replaces the text.
    if (!m_tools.contains(tool)) {
        tool->installEventFilter(this);
        connect(tool, &QObject::destroyed, this, [this](QObject *gone) { m_tools.remove(gone); });
    }
    m_tools.insert(tool, text);
}

QString CDSTipCtrl::ToolText(const QWidget *tool) const
{
    return m_tools.value(tool);
}

bool CDSTipCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto found = m_tools.constFind(watched);
        if (found != m_tools.constEnd()) {
            auto *help = static_cast<QHelpEvent *>(event);
            QToolTip::showText(help->globalPos(), found.value(), static_cast<QWidget *>(watched));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
