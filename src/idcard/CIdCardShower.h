#pragma once

#include <QPlainTextEdit>

// One field box of the identity card dialog: a plain multi-line edit box without a
// frame. Its text wraps within the box, as the export draws it (cardpicture::
// FieldTextOption), and a text longer than the box holds gets smaller letters
// (cardpicture::FieldFontFor) instead of running out of sight. Editable, so the user
// may correct a field before exporting; the next card read replaces the text. UI thread.
class CIdCardShower : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CIdCardShower(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FitText();
};
