#include "CEnterEscFilter.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

CEnterEscFilter::CEnterEscFilter(QWidget *guarded) : QObject(guarded), m_guarded(guarded)
{
    Watch(guarded);
}

void CEnterEscFilter::Watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children())
        if (child->isWidgetType())
            Watch(child);
}

bool CEnterEscFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            Watch(child);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget != m_guarded && !m_guarded->isAncestorOf(widget)))
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape) {
        emit EscapeSwallowed();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The program's own picture buttons press on Enter as on Space; what they leave
        // goes on to their parents and is swallowed there. Push buttons press on Space
        // only, so that Enter never confirms a dialog through its focused button.
        if (widget->property(kPressesOnEnter).toBool())
            return false;
        QWidget *parent = widget->parentWidget();
        const bool multiLine = qobject_cast<QTextEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget)
            || qobject_cast<QTextEdit *>(parent) || qobject_cast<QPlainTextEdit *>(parent);
        return !multiLine;
    }
    return false;
}
