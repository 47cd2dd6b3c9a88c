#pragma once

#include <QFont>
#include <QString>

// A font of the face whose line (ascent plus descent) is `cellHeight` pixels, the way
// fonts are asked for by character cell height; normal weight.
QFont FontForCellHeight(const QString &face, int cellHeight);
