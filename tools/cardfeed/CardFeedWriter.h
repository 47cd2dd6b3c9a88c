#pragma once

#include "idcard/CardTextBlock.h"
#include "imagekit/Picture.h"

#include <QString>

// Lays a card into a reader feed folder the way libRdCard.so expects it: a subfolder
// holding "wz.txt" (the text block), "zp.bmp" (the photo, 24 bits per pixel),
// "pic.wlt" and "wx.txt". The card is built under a hidden name and renamed into
// place, so a reader never sees half a card; an existing card is never replaced.
// Card files hold personal data: folders are made 0700 and files 0600.
class CardFeedWriter
{
public:
    explicit CardFeedWriter(QString feedFolder) : m_feed(std::move(feedFolder)) { }

    // The fields of an obviously made-up card, used by the demo.
    static CardTextFields DemoFields();
    // A plain stand-in photo: a grey head and shoulders on a pale blue ground, 102 x 126.
    static imagekit::Picture MakeStandInPhoto();
    // A card name made from the current time.
    static QString DefaultCardName();
    // Letters, digits, "-", "_" and "." only, not starting with ".", at most 100 long.
    static bool IsValidCardName(const QString &name);

    // True when the feed holds anything but hidden entries.
    bool HoldsCards() const;
    // Writes the card; false with a message in *error when it cannot.
    bool Write(const QString &cardName, const CardTextFields &fields, const imagekit::Picture &photo, QString *error) const;

private:
    QString m_feed;
};
