#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

// One decoded barcode: the library's name of the symbology, the decoded text, and the
// position the library reported (kept, not shown).
//
// `bytes` is the whole content as the library gives it (NUL bytes, control
// characters and binary data included; text in UTF-8), and `content` the same as
// text. From a library without the whole-content export, bytes is the library's text.
struct BarcodeResult
{
    QString type;
    QString content;
    int x = 0;
    int y = 0;
    QByteArray bytes;

    friend bool operator==(const BarcodeResult &, const BarcodeResult &) = default;
};

// The results of one decoding request, in the order found.
using BarcodeResultSet = QList<BarcodeResult>;

Q_DECLARE_METATYPE(BarcodeResult)
Q_DECLARE_METATYPE(BarcodeResultSet)
