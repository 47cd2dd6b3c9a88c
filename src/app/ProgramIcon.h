#pragma once

#include <QIcon>

// The program icon (resource 128) in the sizes task bars and window switchers ask
// for, so none of them has to make do without one. UI thread.
QIcon ProgramIcon();
