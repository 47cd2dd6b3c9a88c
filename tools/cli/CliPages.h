#pragma once

#include <QStringList>

// tervio-cli pages: photographed pages laid flat, through the camera engine (loaded at
// run time, like text recognition).
int RunPages(const QStringList &arguments);
