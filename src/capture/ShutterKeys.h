#pragma once

#include <Qt>

class QWidget;

// Which key presses take a photograph in the capture window: Space, Enter (either
// key) and the chosen shutter key (prefs/ShutterKey.h), without Shift, Ctrl, Alt or
// Meta. UI thread (FocusUsesKey looks at a widget).
namespace shutterkeys {

bool IsShutterKey(int key, Qt::KeyboardModifiers modifiers, int chosenKey);

// Whether the focused control needs the key for itself, so that the key is left to
// it: Space presses a focused button or box other than the photograph button, and a
// text field, list box or spin box takes Space and Enter. The chosen shutter key
// (a pedal) is never left to a control.
bool FocusUsesKey(const QWidget *focus, int key, int chosenKey, const QWidget *photographButton);

} // namespace shutterkeys
