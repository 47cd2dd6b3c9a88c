#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace service {

// What a web page or a scanning program asks of one photograph.
struct CaptureOptions
{
    enum class Colour { BlackWhite, Grey, Colour };
    Colour colour = Colour::Colour;
    bool crop = false;        // cut the picture to the document
    bool flatten = false;     // flatten a curved page
    bool bookMode = false;    // an open book as its left and right page
    bool twoFaces = false;    // both faces of a card as one picture
    QByteArray format = "jpeg"; // "jpeg" or "png"
    int quality = 85;         // JPEG quality 10..100
    int dpi = 200;            // 75..1200
    bool inlineData = false;  // the answer carries the picture as base64
};

// The options of a POST /v1/capture body. Absent keys keep their defaults; a key of the
// wrong type or out of range is an error (its message names the key), unknown keys are
// ignored so newer pages work with this program.
struct CaptureOptionsResult
{
    std::optional<CaptureOptions> options;
    QString error;
};
CaptureOptionsResult CaptureOptionsFromJson(const QJsonObject &body);

QByteArray MimeTypeOfFormat(const QByteArray &format);

} // namespace service
