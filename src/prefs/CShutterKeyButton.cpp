/*
 * A button with two states: it shows its key, or waits for a new one after a click. keyPressEvent
 * records the key while waiting, and each way out of the wait goes through CancelWaiting, which
 * restores the caption.
 */
#include "CShutterKeyButton.h"

#include "ShutterKey.h"
#include "widgets/CEnterEscFilter.h"
#include "widgets/WidgetColours.h"

#include <QKeyEvent>

CShutterKeyButton::CShutterKeyButton(QWidget *parent) : CRichButton(parent), m_key(shutterkey::kDefaultKey)
{
    SetColours(QColor::fromRgb(colours::kHighlightBox), QColor::fromRgb(colours::kButtonPressed));
    setAutoDefault(false);
    setProperty(CEnterEscFilter::kPressesOnEnter, true);
    connect(this, &QPushButton::clicked, this, &CShutterKeyButton::Wait);
    ShowKey();
}

void CShutterKeyButton::SetKey(int key)
{
    // An unusable key is replaced by the default, so Key() returns a usable one.
    m_key = shutterkey::CanBeShutterKey(key) ? key : shutterkey::kDefaultKey;
    ShowKey();
}

void CShutterKeyButton::Wait()
{
    m_waiting = true;
    ShowKey();
}

void CShutterKeyButton::CancelWaiting()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    ShowKey();
}

void CShutterKeyButton::ShowKey()
{
    const QString key = shutterkey::KeyLabel(m_key);
    setText(m_waiting ? tr("请按键…") : key);
    setAccessibleDescription(m_waiting ? tr("按下要用来拍照的键或脚踏开关") : tr("当前拍照键：%1").arg(key));
}

void CShutterKeyButton::keyPressEvent(QKeyEvent *event)
{
    if (!m_waiting) {
        CRichButton::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        CancelWaiting();
        event->accept();
        return;
    }
    event->accept();
    // A held key repeats; its first press is the one that counts.
    if (event->isAutoRepeat())
        return;
    const int key = event->key();
    if (!shutterkey::CanBeShutterKey(key))
        return; // a modifier alone: the key that goes with it may follow
    // Stored before CancelWaiting, whose ShowKey then shows the new key.
    m_key = key;
    CancelWaiting();
}

void CShutterKeyButton::focusOutEvent(QFocusEvent *event)
{
    // Without the focus no key would arrive, so the wait ends and the old key stays.
    if (m_waiting)
        CancelWaiting();
    CRichButton::focusOutEvent(event);
}
