#pragma once

#include "platform/DialogTemplate.h"

#include <span>

class QWidget;

// The dialog tables are drawn for Chinese captions; English ones are often wider. After
// the controls of a table were made, a label or check box whose translated caption does
// not fit its table width is given room on its own line: first it grows to the right,
// up to the next control beside it or rightEdge, then, if that is not enough, it moves
// left, down to the control before it or leftEdge (pixels in the parent). A control
// showing its table's own text keeps the table's geometry exactly, so the Chinese layout
// never changes. A caption that still does not fit keeps the widest room it could get.
// UI thread.
void FitTranslatedCaptions(QWidget *parent, std::span<const platform::ControlTemplate> controls, int leftEdge,
                           int rightEdge);
