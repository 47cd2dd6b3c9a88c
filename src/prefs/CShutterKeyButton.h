#pragma once

#include "widgets/CRichButton.h"

// The options dialog's shutter key button: it shows the chosen key; clicked (or pressed
// with Space), it waits for the next key, and the key pressed then (a foot pedal's key
// too) becomes the shutter key. Esc while it waits keeps the key it had; a key that
// cannot be the shutter key (Tab, a modifier alone) is not taken. It is given Enter,
// which the dialogs otherwise keep from their controls, so that a pedal sending Enter
// can be recorded too. UI thread.
class CShutterKeyButton : public CRichButton
{
    Q_OBJECT
public:
    explicit CShutterKeyButton(QWidget *parent = nullptr);

    int Key() const { return m_key; }
    void SetKey(int key);
    bool IsWaiting() const { return m_waiting; }
    // Esc while it waits (the dialog hears of Esc, which never reaches a control).
    void CancelWaiting();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void Wait();
    void ShowKey();

    int m_key;
    bool m_waiting = false;
};
