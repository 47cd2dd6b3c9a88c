#pragma once

#include <QImage>
#include <QString>

// Draws photographs of documents lying on a desk, as a document camera would see
// them: a printed page, an identity-card-sized card, and a page with a QR code and a
// Code 128 barcode. Each is a 2592 x 1944 colour picture with a slightly turned
// document and uneven light, so automatic crop and background removal have work to do.
class SampleDocuments
{
public:
    static constexpr int kWidth = 2592;
    static constexpr int kHeight = 1944;

    static QImage PrintedPage();
    static QImage Card();
    static QImage CodesPage();

    // The texts carried by the barcodes of CodesPage().
    static QString QrText();
    static QString Code128Text();
};
