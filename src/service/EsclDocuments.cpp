/*
 * Writes the capabilities and status documents of the eSCL protocol and reads a client's
 * ScanSettings. The writers build the XML in order with a stream writer, so each start element
 * needs its matching end in the same function. The parser walks the elements once, checks each
 * value against what the capabilities offer, and returns either settings or an HTTP status with a
 * message. The format list and kEsclResolutions serve both directions, which keeps what is
 * advertised and what is accepted the same.
 */
#include "EsclDocuments.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace service {

namespace {

// Namespace URIs are compared by clients as plain strings, so these must stay exactly as they are.
// They are identifiers and nothing is fetched from them.
const QString kScan = QStringLiteral("http://schemas.hp.com/imaging/escl/2011/05/03");
const QString kPwg = QStringLiteral("http://www.pwg.org/schemas/2010/12/sm");

void Element(QXmlStreamWriter &w, const QString &ns, const QString &name, const QString &text)
{
    w.writeTextElement(ns, name, text);
}

// The one list behind both the advertised formats and the check in ParseEsclScanSettings; a format
// added here is offered and accepted together.
QList<QByteArray> Formats(bool withPdf)
{
    QList<QByteArray> formats{"image/jpeg", "image/png"};
    if (withPdf)
        formats << "application/pdf";
    return formats;
}

} // namespace

QByteArray EsclCapabilitiesXml(const QSize &field, bool withPdf, const QString &uuid)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // A namespace written before any element is open is declared on the next one started, here the
    // root, so the whole document can use both prefixes.
    w.writeNamespace(kScan, QStringLiteral("scan"));
    w.writeNamespace(kPwg, QStringLiteral("pwg"));
    w.writeStartElement(kScan, QStringLiteral("ScannerCapabilities"));
    Element(w, kPwg, QStringLiteral("Version"), QStringLiteral("2.63"));
    Element(w, kPwg, QStringLiteral("MakeAndModel"), QStringLiteral("Tervio document camera"));
    Element(w, kPwg, QStringLiteral("SerialNumber"), uuid.left(8));
    Element(w, kScan, QStringLiteral("UUID"), uuid);
    w.writeStartElement(kScan, QStringLiteral("Platen"));
    w.writeStartElement(kScan, QStringLiteral("PlatenInputCaps"));
    Element(w, kScan, QStringLiteral("MinWidth"), QStringLiteral("16"));
    // Sizes are in 1/300 inch, so a width of 2550 means 8.5 inches.
    Element(w, kScan, QStringLiteral("MaxWidth"), QString::number(field.width()));
    Element(w, kScan, QStringLiteral("MinHeight"), QStringLiteral("16"));
    Element(w, kScan, QStringLiteral("MaxHeight"), QString::number(field.height()));
    Element(w, kScan, QStringLiteral("MaxScanRegions"), QStringLiteral("1"));
    w.writeStartElement(kScan, QStringLiteral("SettingProfiles"));
    w.writeStartElement(kScan, QStringLiteral("SettingProfile"));
    w.writeStartElement(kScan, QStringLiteral("ColorModes"));
    Element(w, kScan, QStringLiteral("ColorMode"), QStringLiteral("RGB24"));
    Element(w, kScan, QStringLiteral("ColorMode"), QStringLiteral("Grayscale8"));
    w.writeEndElement();
    w.writeStartElement(kScan, QStringLiteral("DocumentFormats"));
    // PNG only in the extended list: SANE's escl back end takes PNG whenever the basic
    // list offers it and then writes the page upside down (and cannot read grey PNG);
    // sane-airscan and newer clients read the extended list and get PNG as well.
    for (const QByteArray &format : Formats(withPdf))
        if (format != "image/png")
            Element(w, kPwg, QStringLiteral("DocumentFormat"), QString::fromLatin1(format));
    for (const QByteArray &format : Formats(withPdf))
        Element(w, kScan, QStringLiteral("DocumentFormatExt"), QString::fromLatin1(format));
    w.writeEndElement();
    w.writeStartElement(kScan, QStringLiteral("SupportedResolutions"));
    w.writeStartElement(kScan, QStringLiteral("DiscreteResolutions"));
    // Each resolution is offered only as a square pair, such as 200 x 200, and the parser refuses
    // unequal pairs accordingly.
    for (int dpi : kEsclResolutions) {
        w.writeStartElement(kScan, QStringLiteral("DiscreteResolution"));
        Element(w, kScan, QStringLiteral("XResolution"), QString::number(dpi));
        Element(w, kScan, QStringLiteral("YResolution"), QString::number(dpi));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(kScan, QStringLiteral("ColorSpaces"));
    Element(w, kScan, QStringLiteral("ColorSpace"), QStringLiteral("sRGB"));
    w.writeEndElement();
    w.writeEndElement(); // SettingProfile
    w.writeEndElement(); // SettingProfiles
    w.writeStartElement(kScan, QStringLiteral("SupportedIntents"));
    Element(w, kScan, QStringLiteral("Intent"), QStringLiteral("Document"));
    Element(w, kScan, QStringLiteral("Intent"), QStringLiteral("Photo"));
    w.writeEndElement();
    Element(w, kScan, QStringLiteral("MaxOpticalXResolution"), QStringLiteral("300"));
    Element(w, kScan, QStringLiteral("MaxOpticalYResolution"), QStringLiteral("300"));
    w.writeEndElement(); // PlatenInputCaps
    w.writeEndElement(); // Platen
    w.writeEndElement(); // ScannerCapabilities
    w.writeEndDocument();
    return out;
}

QByteArray EsclStatusXml(bool processing, const QList<EsclJobInfo> &jobs)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeNamespace(kScan, QStringLiteral("scan"));
    w.writeNamespace(kPwg, QStringLiteral("pwg"));
    w.writeStartElement(kScan, QStringLiteral("ScannerStatus"));
    Element(w, kPwg, QStringLiteral("Version"), QStringLiteral("2.63"));
    Element(w, kPwg, QStringLiteral("State"), processing ? QStringLiteral("Processing") : QStringLiteral("Idle"));
    // With no jobs the Jobs element is left out altogether instead of being written empty.
    if (!jobs.isEmpty()) {
        w.writeStartElement(kScan, QStringLiteral("Jobs"));
        for (const EsclJobInfo &job : jobs) {
            w.writeStartElement(kScan, QStringLiteral("JobInfo"));
            // The path must match the one EsclScanner routes and sends as Location, since a client
            // can use it to reach the job.
            Element(w, kPwg, QStringLiteral("JobUri"), QStringLiteral("/eSCL/ScanJobs/") + job.uuid);
            Element(w, kPwg, QStringLiteral("JobUuid"), job.uuid);
            Element(w, kScan, QStringLiteral("Age"), QString::number(job.ageSeconds));
            Element(w, kPwg, QStringLiteral("ImagesCompleted"), QString::number(job.imagesCompleted));
            Element(w, kPwg, QStringLiteral("ImagesToTransfer"), QString::number(job.imagesToTransfer));
            Element(w, kPwg, QStringLiteral("JobState"), QString::fromLatin1(job.state));
            w.writeStartElement(kPwg, QStringLiteral("JobStateReasons"));
            Element(w, kPwg, QStringLiteral("JobStateReason"), QString::fromLatin1(job.stateReason));
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// withPdf must be the value given to EsclCapabilitiesXml, or a client could be refused a format it
// was offered. The first unacceptable value ends the parsing, so later ones go unreported.
EsclSettingsResult ParseEsclScanSettings(const QByteArray &xml, bool withPdf)
{
    EsclScanSettings settings;
    QXmlStreamReader reader(xml);
    bool sawRoot = false;
    int xResolution = 0;
    int yResolution = 0;
    // atEnd() also turns true on a parse error, so the loop stops there and the error is picked up
    // after it.
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return {std::nullopt, 400, QStringLiteral("Documents with a DTD are not accepted.")};
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        // The first element must be ScanSettings. After that, nesting is ignored: a known name
        // counts at whatever depth it appears, and unknown elements are passed over while their
        // children are still visited.
        if (!sawRoot) {
            if (name != QLatin1String("ScanSettings"))
                return {std::nullopt, 400, QStringLiteral("The body is not a ScanSettings document.")};
            sawRoot = true;
            continue;
        }
        if (name == QLatin1String("XResolution") || name == QLatin1String("YResolution")) {
            bool ok = false;
            // readElementText() also consumes the end tag, so the next readNext() continues behind
            // this element. The name view was taken from the reader before this call.
            const int value = reader.readElementText().trimmed().toInt(&ok);
            if (!ok)
                return {std::nullopt, 400, QStringLiteral("A resolution is not a number.")};
            (name == QLatin1String("XResolution") ? xResolution : yResolution) = value;
        } else if (name == QLatin1String("ColorMode")) {
            const QString mode = reader.readElementText().trimmed();
            if (mode == QLatin1String("RGB24"))
                settings.grey = false;
            else if (mode == QLatin1String("Grayscale8"))
                settings.grey = true;
            else
                return {std::nullopt, 409, QStringLiteral("Colour mode %1 is not offered.").arg(mode.left(40))};
        } else if (name == QLatin1String("DocumentFormatExt") || name == QLatin1String("DocumentFormat")) {
            const QByteArray format = reader.readElementText().trimmed().toLatin1();
            // The comparison is exact and case-sensitive after trimming, and the refused text is
            // cut to 40 bytes so that a long value does not fill the message.
            if (!Formats(withPdf).contains(format))
                return {std::nullopt, 409, QStringLiteral("Format %1 is not offered.").arg(QString::fromLatin1(format.left(40)))};
            // The extended element names what the client wants when both are sent.
            if (name == QLatin1String("DocumentFormatExt") || settings.format == "image/jpeg")
                settings.format = format;
        } else if (name == QLatin1String("InputSource")) {
            const QString source = reader.readElementText().trimmed();
            if (source != QLatin1String("Platen"))
                return {std::nullopt, 409, QStringLiteral("Only the platen is offered.")};
        }
    }
    // Catches input that broke off or was not well-formed after some settings had already been
    // read, and an empty body, which has no root. Nothing read so far is returned in that case.
    if (reader.hasError() || !sawRoot)
        return {std::nullopt, 400, QStringLiteral("The ScanSettings document is malformed.")};
    // Zero means not given. A single axis stands for both, so XResolution 200 alone gives 200 x
    // 200, while 200 with 300 is refused, as is 250 x 250, which is not in the list. With neither
    // axis the default of 300 stays.
    if (xResolution || yResolution) {
        const int x = xResolution ? xResolution : yResolution;
        const int y = yResolution ? yResolution : xResolution;
        if (x != y || std::find(std::begin(kEsclResolutions), std::end(kEsclResolutions), x) == std::end(kEsclResolutions))
            return {std::nullopt, 409, QStringLiteral("Resolution %1 x %2 is not offered.").arg(x).arg(y)};
        settings.resolution = x;
    }
    // Status 0 goes with success; callers tell the cases apart by whether settings is filled.
    return {settings, 0, {}};
}

} // namespace service
