#pragma once

#include <QFont>
#include <QString>

#include <optional>

class QPainter;

// The settings shared by the drawing operations during one paint: built by the
// painting code, used, and dropped (with its style font) when the paint ends.
struct DrawStyle
{
    int step = 1;                                   // band height (or width) of a gradient
    QString fontFace = QStringLiteral("微软雅黑");  // face of glowing text and of the style font
    std::optional<QFont> styleFont;                 // made by SelectStyleFont
    int radiusX = 5;                                // corner radii of rounded boxes
    int radiusY = 5;
};

// The style's face at an em of `pixelSize` pixels, normal weight, sans-serif family:
// the font of the style font and of glowing text, so that what one measures the other
// draws.
QFont StyleFaceFont(const DrawStyle &style, int pixelSize);

// Makes the style font (the style's face, 16 pixels, normal weight, sans-serif family),
// stores it in the style and selects it into the painter. Returns the font that was
// selected before, for the caller to put back.
QFont SelectStyleFont(DrawStyle &style, QPainter &painter);
