#pragma once

#include <QPlainTextEdit>

// One field box of the identity card dialog: a plain multi-line edit box without a
// frame, scrolling instead of wrapping. Editable, so the user may correct a field
// before exporting; the next card read replaces the text. UI thread.
class CIdCardShower : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CIdCardShower(QWidget *parent = nullptr);
};
