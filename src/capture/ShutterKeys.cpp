/*
 * Sorts key presses into shutter presses and those the focused widget keeps. FocusUsesKey ignores
 * modifiers, which only IsShutterKey checks.
 */
#include "ShutterKeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace shutterkeys {

namespace {
bool IsSpaceOrEnter(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

bool IsShutterKey(int key, Qt::KeyboardModifiers modifiers, int chosenKey)
{
    // Keypad Enter arrives with KeypadModifier set, so that bit is masked out first.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // A chosenKey of 0 adds no key.
    return IsSpaceOrEnter(key) || (key != 0 && key == chosenKey);
}

bool FocusUsesKey(const QWidget *focus, int key, int chosenKey, const QWidget *photographButton)
{
    // The chosen key is tested before the widget type: with Space chosen, even a focused text
    // field does not keep it.
    if (!focus || focus == photographButton || key == chosenKey || !IsSpaceOrEnter(key))
        return false;
    if (qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QComboBox *>(focus)
        || qobject_cast<const QAbstractSpinBox *>(focus) || qobject_cast<const QTextEdit *>(focus)
        || qobject_cast<const QPlainTextEdit *>(focus))
        return true;
    return key == Qt::Key_Space && qobject_cast<const QAbstractButton *>(focus);
}

} // namespace shutterkeys
