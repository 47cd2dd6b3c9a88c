#pragma once

#include "RdCard.h"

#include <QString>

#include <cstdint>

namespace settings {
class CIniFile;
}

// Settings keys of the card reader: the two fixed values that every command of the
// reader library carries. A maker's library may want other values than ours.
inline const QString kCardReaderFixed1Key = QStringLiteral("RDCARDFIXED1");
inline const QString kCardReaderFixed2Key = QStringLiteral("RDCARDFIXED2");

// How a CIdCardReader reaches the reader library.
struct CardReaderSettings
{
    int32_t fixed1 = RDCARD_DEFAULT_FIXED1;
    int32_t fixed2 = RDCARD_DEFAULT_FIXED2;
    // The library file; empty means libRdCard.so in the program's folder.
    QString libraryPath;
};

// The settings from the settings store: each fixed value is read as a decimal or
// 0x-prefixed hexadecimal 32-bit integer; a missing or unreadable value gives the
// default. UI thread (the settings store's thread).
CardReaderSettings ReadCardReaderSettings(const settings::CIniFile &ini);
