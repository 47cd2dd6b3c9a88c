#include "DrawStyle.h"
#include "FontSubstitutes.h"

#include <QPainter>

QFont StyleFaceFont(const DrawStyle &style, int pixelSize)
{
    QFont font = InterfaceFont(style.fontFace);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont SelectStyleFont(DrawStyle &style, QPainter &painter)
{
    // A 16-pixel em gives CJK ideographs an advance of 16 pixels and Latin letters
    // about 8, the metrics of the 16 x 8 character cell the look is designed around,
    // so captions measured with this font match the glowing text drawn at size 16.
    const QFont font = StyleFaceFont(style, 16);
    style.styleFont = font;
    const QFont previous = painter.font();
    painter.setFont(font);
    return previous;
}
