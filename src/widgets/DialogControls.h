#pragma once

#include "platform/DialogTemplate.h"

#include <QFont>

#include <span>

class QWidget;

// The dialog units of the program's dialogs: those of its 8-point dialog font at 96
// DPI, 6 x 13 pixels for a unit pair (4 x 8 units), whatever the desktop's font, so
// that a dialog's controls fit the size its window gives it (the capture panel's
// tabs fit its 400 pixels).
platform::DialogUnits ProgramDialogUnits();
// That font: the desktop's face at 11 pixels.
QFont ProgramDialogFont(const QFont &desktopFont);

// Builds a dialog of the program from its control table: like platform::CreateControls,
// except that push buttons are flat CRichButtons in the dialogs' colours (normal
// (230, 230, 255), pressed (115, 115, 127)). Buttons and check boxes are named for
// accessibility by their caption; lists and sliders take the name of their label
// through NameByLabel. Made in a window that is already shown (or being shown), the
// controls are shown. UI thread.
void CreateDialogControls(QWidget *parent, std::span<const platform::ControlTemplate> controls,
                          const platform::DialogUnits &units);

// Check boxes and sliders of the gradient pages stand on a solid light box
// (180, 220, 255) instead of the gradient behind them.
void GiveLightBackground(QWidget *control);

// Gives the control `id` the accessible name of the label `labelId` (its text on one line).
void NameByLabel(const QWidget *dialog, int id, int labelId);

// A label's text as a control's name: on one line, without the spaces that spread Chinese
// characters apart ("姓  名" is "姓名"); spaces between words stay.
QString AccessibleLabelText(const QString &label);
