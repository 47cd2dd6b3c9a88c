#pragma once

#include <QStringList>

// The barcode command (the arguments after "barcode"), returning its exit status. It
// lives in a module of its own, libTervioCliBarcode.so beside the program, because
// reading pictures for it takes Qt Gui, which the other commands do without: the
// program loads the module only for this command, and starts faster for the others.
extern "C" __attribute__((visibility("default"))) int TervioCliBarcode(const QStringList &arguments);
using TervioCliBarcodeFunction = int(const QStringList &arguments);
