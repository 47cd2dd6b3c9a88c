/*
 * Finds a font's pixel size by measuring it at a probe size and scaling.
 */
#include "FontMetricsUtil.h"
#include "FontSubstitutes.h"

#include <QFontMetricsF>

QFont FontForCellHeight(const QString &face, int cellHeight)
{
    QFont font = InterfaceFont(face);
    font.setWeight(QFont::Normal);
    constexpr int kProbe = 100;
    font.setPixelSize(kProbe);
    const qreal line = QFontMetricsF(font).ascent() + QFontMetricsF(font).descent();
    // A line of 145 at the probe turns cell height 29 into 20.
    const int pixels = line > 0 ? qRound(cellHeight * kProbe / line) : cellHeight;
    font.setPixelSize(std::max(pixels, 1));
    return font;
}
