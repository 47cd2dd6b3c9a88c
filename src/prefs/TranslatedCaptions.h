#pragma once

#include "platform/DialogTemplate.h"

#include <span>

class QWidget;

// The dialog tables are drawn for Chinese captions; English ones are often wider. After
// the controls of a table were made (and given their fonts), a label, check box or push
// button whose translated caption does not fit its table width is given room on its own
// line, between the control before it (or leftEdge) and the next one beside it (or
// rightEdge), in pixels of the parent: a label or check box grows to the right first and
// then moves left, a button grows evenly to both sides. A control showing its table's own
// text keeps the table's geometry exactly, so the Chinese layout never changes, unless
// tableTextsToo asks to fit those as well where this desktop's font is wider than the
// table was drawn for. A caption that still does not fit keeps the widest room it could
// get. UI thread.
void FitTranslatedCaptions(QWidget *parent, std::span<const platform::ControlTemplate> controls, int leftEdge,
                           int rightEdge, bool tableTextsToo = false);

// A push button of the table whose caption's line (in the font it was given) is taller
// than the button grows to hold it, evenly up and down, in either language. UI thread.
void FitButtonHeights(QWidget *parent, std::span<const platform::ControlTemplate> controls);
