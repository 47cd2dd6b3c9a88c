/*
 * Checks the XML that the eSCL scanner hands out and the XML it takes in. Capabilities and status
 * documents are built by the service code and picked apart again with TextsOf, which compares
 * element texts in document order. Scan settings go the other way: Settings wraps a fragment in a
 * full document, and ParseEsclScanSettings must give either usable settings or an HTTP status with
 * a message. No server runs here; the functions are called directly on bytes.
 */
#include "service/EsclDocuments.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace service;

namespace {

// Matches on the local name, so "XResolution" finds scan:XResolution whatever the prefix is. The
// whole name must be equal: "State" does not pick up JobState, nor "DocumentFormat"
// DocumentFormatExt. The reader also stops at a parse error, so a broken document gives the texts
// up to that point rather than a failure.
QStringList TextsOf(const QByteArray &xml, const QString &element)
{
    QStringList texts;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == element)
            texts << reader.readElementText();
    }
    return texts;
}

// The fragment goes in unescaped, so a row can also break the document: with
// "<scan:XResolution>150" the closing root tag no longer matches the open element.
QByteArray Settings(const QByteArray &inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<scan:ScanSettings xmlns:scan=\"http://schemas.hp.com/imaging/escl/2011/05/03\" "
           "xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\"><pwg:Version>2.0</pwg:Version>"
           + inner + "</scan:ScanSettings>";
}

} // namespace

// The size is in three-hundredths of an inch, so 2480 by 3508 is an A4 page, 2480 / 300 being
// about 8.27 inches. The second argument says whether PDF is offered.
TEST(EsclDocuments, CapabilitiesOfferWhatScanningProgramsNeed)
{
    const QByteArray xml = EsclCapabilitiesXml(QSize(2480, 3508), true, QStringLiteral("uuid-1"));
    // Read to the end first, because TextsOf would hide an error that comes after the elements it
    // looks for.
    QXmlStreamReader check(xml);
    while (!check.atEnd())
        check.readNext();
    ASSERT_FALSE(check.hasError()) << check.errorString().toStdString();
    // Comparing with a list of one also fails when the element appears twice.
    EXPECT_EQ(TextsOf(xml, QStringLiteral("MaxWidth")), QStringList{QStringLiteral("2480")});
    EXPECT_EQ(TextsOf(xml, QStringLiteral("MaxHeight")), QStringList{QStringLiteral("3508")});
    EXPECT_EQ(TextsOf(xml, QStringLiteral("ColorMode")), (QStringList{QStringLiteral("RGB24"), QStringLiteral("Grayscale8")}));
    EXPECT_EQ(TextsOf(xml, QStringLiteral("DocumentFormatExt")),
              (QStringList{QStringLiteral("image/jpeg"), QStringLiteral("image/png"), QStringLiteral("application/pdf")}));
    // The basic list leaves PNG out for SANE's escl back end, which reads PNG pages upside down.
    EXPECT_EQ(TextsOf(xml, QStringLiteral("DocumentFormat")), (QStringList{QStringLiteral("image/jpeg"), QStringLiteral("application/pdf")}));
    // Discrete resolutions: sane-airscan fails on a range.
    EXPECT_EQ(TextsOf(xml, QStringLiteral("XResolution")),
              (QStringList{QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("200"), QStringLiteral("300")}));
    EXPECT_TRUE(TextsOf(xml, QStringLiteral("ResolutionRange")).isEmpty());
    EXPECT_EQ(TextsOf(xml, QStringLiteral("Intent")), (QStringList{QStringLiteral("Document"), QStringLiteral("Photo")}));
    // Without PDF the type must be missing from both format lists, hence the search through the
    // raw bytes.
    EXPECT_FALSE(EsclCapabilitiesXml(QSize(10, 10), false, QStringLiteral("u")).contains("application/pdf"));
}

// An idle scanner with no jobs, then a busy one with a single job. The job's address is its uuid
// appended to /eSCL/ScanJobs/, so "abc" gives /eSCL/ScanJobs/abc.
TEST(EsclDocuments, StatusNamesStateAndJobs)
{
    EXPECT_EQ(TextsOf(EsclStatusXml(false, {}), QStringLiteral("State")), QStringList{QStringLiteral("Idle")});
    EsclJobInfo job;
    job.uuid = QStringLiteral("abc");
    job.state = "Processing";
    job.stateReason = "JobScanning";
    const QByteArray xml = EsclStatusXml(true, {job});
    EXPECT_EQ(TextsOf(xml, QStringLiteral("State")), QStringList{QStringLiteral("Processing")});
    EXPECT_EQ(TextsOf(xml, QStringLiteral("JobUri")), QStringList{QStringLiteral("/eSCL/ScanJobs/abc")});
    EXPECT_EQ(TextsOf(xml, QStringLiteral("JobState")), QStringList{QStringLiteral("Processing")});
}

TEST(EsclDocuments, ScanSettingsReadOrRefused)
{
    // A status of 0 means the settings must be read, and dpi, grey and format are then compared.
    // With another status those three are only fillers.
    struct Row { const char *name; QByteArray xml; int status; int dpi; bool grey; const char *format; };
    // Refusals come in two kinds: 409 for a readable request that asks for something not offered,
    // such as 600 dpi or the feeder, and 400 for one that cannot be read as scan settings. Left
    // out values fall back to 300 dpi, colour and JPEG. The row with other prefixes shows that the
    // namespace is not compared. The nested entities in the last row would grow to 6 times 10
    // letters.
    const Row rows[] = {
        {"what sane-airscan sends",
         Settings("<pwg:ScanRegions><pwg:ScanRegion><pwg:Height>3508</pwg:Height></pwg:ScanRegion></pwg:ScanRegions>"
                  "<pwg:InputSource>Platen</pwg:InputSource><scan:ColorMode>Grayscale8</scan:ColorMode>"
                  "<pwg:DocumentFormat>image/png</pwg:DocumentFormat><scan:DocumentFormatExt>image/png</scan:DocumentFormatExt>"
                  "<scan:XResolution>150</scan:XResolution><scan:YResolution>150</scan:YResolution>"),
         0, 150, true, "image/png"},
        {"nothing but the version", Settings(""), 0, 300, false, "image/jpeg"},
        {"other prefixes", "<ScanSettings xmlns=\"x\"><XResolution>100</XResolution><DocumentFormatExt>application/pdf</DocumentFormatExt></ScanSettings>",
         0, 100, false, "application/pdf"},
        {"a resolution not offered", Settings("<scan:XResolution>600</scan:XResolution><scan:YResolution>600</scan:YResolution>"), 409, 0, false, ""},
        {"different resolutions", Settings("<scan:XResolution>150</scan:XResolution><scan:YResolution>300</scan:YResolution>"), 409, 0, false, ""},
        {"a resolution that is no number", Settings("<scan:XResolution>high</scan:XResolution>"), 400, 0, false, ""},
        {"a colour mode not offered", Settings("<scan:ColorMode>BlackAndWhite1</scan:ColorMode>"), 409, 0, false, ""},
        {"a format not offered", Settings("<scan:DocumentFormatExt>image/tiff</scan:DocumentFormatExt>"), 409, 0, false, ""},
        {"the feeder", Settings("<pwg:InputSource>Feeder</pwg:InputSource>"), 409, 0, false, ""},
        {"another document", "<scan:ScannerStatus xmlns:scan=\"x\"/>", 400, 0, false, ""},
        {"broken XML", Settings("<scan:XResolution>150"), 400, 0, false, ""},
        {"empty", "", 400, 0, false, ""},
        {"an entity bomb", "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                           "<ScanSettings><XResolution>&b;</XResolution></ScanSettings>", 400, 0, false, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const EsclSettingsResult result = ParseEsclScanSettings(row.xml, true);
        if (row.status) {
            EXPECT_FALSE(result.settings.has_value());
            EXPECT_EQ(result.status, row.status);
            EXPECT_FALSE(result.message.isEmpty());
            continue;
        }
        // Must stop the test here, since the lines below look inside the optional.
        ASSERT_TRUE(result.settings.has_value()) << result.message.toStdString();
        EXPECT_EQ(result.settings->resolution, row.dpi);
        EXPECT_EQ(result.settings->grey, row.grey);
        EXPECT_EQ(result.settings->format, QByteArray(row.format));
    }
    // The same format that is accepted in the table above is refused once PDF is not offered.
    EXPECT_EQ(ParseEsclScanSettings(Settings("<scan:DocumentFormatExt>application/pdf</scan:DocumentFormatExt>"), false).status, 409);
}
