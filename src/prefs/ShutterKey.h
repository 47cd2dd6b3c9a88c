#pragma once

#include <QString>

// The key that takes a photograph in the capture window besides Space and Enter: F8
// unless the user chose another in the options dialog (a foot pedal is a USB keyboard
// that sends one key; pressing the pedal there makes its key the shutter key). Kept in
// the settings as Qt's portable key name ("F8"). Plain rules, any thread.
namespace shutterkey {

// Qt::Key_F8.
extern const int kDefaultKey;

// Whether a key may be the shutter key: one key of its own, not a modifier alone, and
// not a key the windows need for moving about or leaving (Tab, Esc).
bool CanBeShutterKey(int key);

// The stored name of a key, and the key of a stored name; a name that is empty, not a
// single key or not a key that can be the shutter key gives the default.
QString KeyName(int key);
int KeyOfName(const QString &name);

// The key as the interface shows it.
QString KeyLabel(int key);

} // namespace shutterkey
