#pragma once

#include <QString>

// Device instance ids of USB devices, in the form USB\VID_xxxx&PID_xxxx\<instance>,
// where the instance part is the device's serial number or, without one, its place on
// the bus. Pure functions, any thread.

// The card reader's ids as they stand, lower-cased, in an instance id.
inline constexpr char kCardReaderVendorId[] = "0400";
inline constexpr char kCardReaderProductId[] = "c35a";

// The four characters that follow the key and one separator character in the
// lower-cased instance id ("pid" -> "c35a" in USB\VID_0400&PID_C35A\...). Empty when
// the key is missing or the id ends within eight characters of where the key starts.
QString ExtractUsbIdPart(const QString &instanceId, const QString &key);

// True when the instance id names the identity card reader: vendor 0400, product C35A.
bool IsCardReaderInstanceId(const QString &instanceId);

// Forms the instance id of a USB device from its vendor and product ids (one to four
// hexadecimal digits each, as udev gives them) and its serial number or bus path. The
// instance part keeps printable ASCII only (anything else, and "\", becomes "_") and
// at most 200 characters, so a device cannot smuggle a separator or a key into the id.
// Empty when the vendor or product id is not hexadecimal.
QString MakeUsbInstanceId(
    const QString &vendorId, const QString &productId, const QString &serial, const QString &busPath);
