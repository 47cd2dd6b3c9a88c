#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One decoded barcode: the library's name of the symbology, the decoded text, and the
// position the library reported (kept, not shown).
struct BarcodeResult
{
    QString type;
    QString content;
    int x = 0;
    int y = 0;

    friend bool operator==(const BarcodeResult &, const BarcodeResult &) = default;
};

// The results of one decoding request, in the order found.
using BarcodeResultSet = QList<BarcodeResult>;

Q_DECLARE_METATYPE(BarcodeResult)
Q_DECLARE_METATYPE(BarcodeResultSet)
