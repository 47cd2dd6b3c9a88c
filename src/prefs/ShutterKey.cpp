/*
 * Decides which key codes can serve as the shutter key and converts them to and from stored names.
 * Both conversions go through CanBeShutterKey and fall back to F8, so an unfit code is neither
 * stored nor loaded.
 */
#include "ShutterKey.h"

#include <QKeySequence>

namespace shutterkey {

const int kDefaultKey = Qt::Key_F8;

bool CanBeShutterKey(int key)
{
    switch (key) {
    case 0:
    case Qt::Key_unknown:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return false;
    // Zero and Key_unknown carry no modifier bits and would pass this test, so they are listed
    // above.
    default:
        // Only plain key codes: no modifier bits.
        return (key & int(Qt::KeyboardModifierMask)) == 0;
    }
}

QString KeyName(int key)
{
    return QKeySequence(CanBeShutterKey(key) ? key : kDefaultKey).toString(QKeySequence::PortableText);
}

int KeyOfName(const QString &name)
{
    const QKeySequence sequence = QKeySequence::fromString(name.trimmed(), QKeySequence::PortableText);
    // An empty name counts 0 and "Ctrl+K, Ctrl+C" counts 2. "Ctrl+F8" counts 1 but fails below on
    // its modifier bit.
    if (sequence.count() != 1)
        return kDefaultKey;
    const int key = sequence[0].toCombined();
    return CanBeShutterKey(key) ? key : kDefaultKey;
}

// Unlike KeyName, this shows the key as given, without the fallback.
QString KeyLabel(int key)
{
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

} // namespace shutterkey
