#pragma once

#include "imagekit/Picture.h"

#include <QString>

// One identity card as read: ten texts and the holder's photo (24 bits per pixel when
// the card had a readable photo, empty otherwise). A value; copy it to hand it to
// another thread.
struct IdCardRecord
{
    QString name;
    QString sex; // "男" or "女"
    QString nation; // the ethnic group's short name, or empty
    QString birthYear; // four digits
    QString birthMonth; // two digits
    QString birthDay; // two digits
    QString address;
    QString idNumber; // the 18-character citizen identity number
    QString issuingAuthority;
    QString validity; // start, "-", end, as read: "20100101-20200101"
    imagekit::Picture photo;
};
