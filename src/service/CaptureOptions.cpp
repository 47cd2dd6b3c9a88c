/*
 * Turns the JSON body of a capture request into checked CaptureOptions, and names the MIME type
 * that belongs to a format. Every key is optional: an absent one leaves the struct's default in
 * place, and the first bad one ends the reading with a message and no options. The helpers report
 * only success or failure, so the caller words the message with the key's name.
 */
#include "CaptureOptions.h"

#include <QJsonValue>

namespace service {

namespace {

CaptureOptionsResult Fail(const QString &message) { return {std::nullopt, message}; }

// Reads a boolean key; false when the key is present and not a boolean.
bool ReadBool(const QJsonObject &body, const char *key, bool *out)
{
    const QJsonValue value = body.value(QLatin1String(key));
    if (value.isUndefined())
        return true;
    if (!value.isBool())
        return false;
    *out = value.toBool();
    return true;
}

// Like ReadBool, an absent key is success and leaves *out alone, so the caller's default survives.
// Both bounds are allowed values.
bool ReadInt(const QJsonObject &body, const char *key, int low, int high, int *out)
{
    const QJsonValue value = body.value(QLatin1String(key));
    if (value.isUndefined())
        return true;
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles. The round trip through an integer refuses fractions: 85.5
    // becomes 85 and differs, while 85.0 passes as 85.
    if (number != double(qint64(number)) || number < low || number > high)
        return false;
    *out = int(number);
    return true;
}

} // namespace

CaptureOptionsResult CaptureOptionsFromJson(const QJsonObject &body)
{
    CaptureOptions options;
    const QJsonValue colour = body.value(QLatin1String("colour"));
    if (!colour.isUndefined()) {
        // toString() gives an empty string for a value that is not a string, so a number or null
        // ends in the error below as well.
        const QString name = colour.toString();
        if (name == QLatin1String("colour"))
            options.colour = CaptureOptions::Colour::Colour;
        else if (name == QLatin1String("grey"))
            options.colour = CaptureOptions::Colour::Grey;
        else if (name == QLatin1String("bw"))
            options.colour = CaptureOptions::Colour::BlackWhite;
        else
            return Fail(QStringLiteral("\"colour\" must be \"colour\", \"grey\" or \"bw\"."));
    }
    const QJsonValue format = body.value(QLatin1String("format"));
    if (!format.isUndefined()) {
        const QString name = format.toString();
        if (name != QLatin1String("jpeg") && name != QLatin1String("png"))
            return Fail(QStringLiteral("\"format\" must be \"jpeg\" or \"png\"."));
        options.format = name.toLatin1();
    }
    struct BoolKey { const char *key; bool *target; };
    for (const BoolKey &k : {BoolKey{"crop", &options.crop}, BoolKey{"flatten", &options.flatten},
                             BoolKey{"bookMode", &options.bookMode}, BoolKey{"twoFaces", &options.twoFaces},
                             BoolKey{"inline", &options.inlineData}})
        if (!ReadBool(body, k.key, k.target))
            return Fail(QStringLiteral("\"%1\" must be true or false.").arg(QLatin1String(k.key)));
    if (!ReadInt(body, "quality", 10, 100, &options.quality))
        return Fail(QStringLiteral("\"quality\" must be a whole number from 10 to 100."));
    if (!ReadInt(body, "dpi", 75, 1200, &options.dpi))
        return Fail(QStringLiteral("\"dpi\" must be a whole number from 75 to 1200."));
    return {options, {}};
}

QByteArray MimeTypeOfFormat(const QByteArray &format)
{
    return format == "png" ? QByteArray("image/png") : QByteArray("image/jpeg");
}

} // namespace service
