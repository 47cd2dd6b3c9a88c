#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>

// The captions of a window that a user could not read whole: a shown label, check box or
// button whose text is wider than the control, a button whose text is taller than its
// face, or a label or check box that runs into another shown control beside it. One line
// each: class, object name, text, why.
inline QStringList CutCaptions(QWidget *window)
{
    QStringList cut;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window) || widget->isWindow())
            continue;
        const auto *label = qobject_cast<QLabel *>(widget);
        const auto *button = qobject_cast<QAbstractButton *>(widget);
        const QString text = label ? label->text() : button ? button->text() : QString();
        if (text.isEmpty() || (label && label->wordWrap()))
            continue;
        const QString where = QStringLiteral("%1 %2 \"%3\"")
                                  .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text);
        // A push button draws its caption centred on its whole face; boxes and labels
        // need their size hint (box, gap and text).
        const bool box = label || qobject_cast<QCheckBox *>(widget);
        const int needed = box ? widget->sizeHint().width() : widget->fontMetrics().horizontalAdvance(text);
        if (needed > widget->width())
            cut << where + QStringLiteral(" needs %1 pixels, has %2").arg(needed).arg(widget->width());
        // A button's caption is cut at its top and bottom edges when its line is taller.
        if (button && !box && widget->fontMetrics().height() > widget->height())
            cut << where + QStringLiteral(" needs %1 pixels of height, has %2")
                               .arg(widget->fontMetrics().height())
                               .arg(widget->height());
        if (!box)
            continue;
        for (QWidget *other : widget->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (other != widget && other->isVisibleTo(window) && !other->isWindow()
                && other->geometry().intersects(widget->geometry()))
                cut << where + QStringLiteral(" runs into ") + other->objectName();
        }
    }
    return cut;
}
