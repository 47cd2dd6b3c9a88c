/*
 * Refits the letter size whenever the text or the box changes, using the cardpicture functions for
 * both font and wrapping.
 */
#include "CIdCardShower.h"

#include "CardPicture.h"

CIdCardShower::CIdCardShower(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(cardpicture::FieldTextOption().wrapMode());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    // QTextDocument has a margin of its own by default; without it the text gets the whole
    // viewport, the size FitText measures against.
    document()->setDocumentMargin(0);
    setFont(cardpicture::FieldFont());
    connect(this, &QPlainTextEdit::textChanged, this, &CIdCardShower::FitText);
}

void CIdCardShower::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    FitText();
}

void CIdCardShower::FitText()
{
    const QFont fitted = cardpicture::FieldFontFor(toPlainText(), viewport()->size());
    if (fitted != font())
        setFont(fitted);
}
