#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// The XML documents of the eSCL scanner protocol that the service speaks: what it
// writes (capabilities, status) and what it reads (a scan job's settings).
namespace service {

// The resolutions offered, as a discrete list (scanning programs fail on a range).
inline constexpr int kEsclResolutions[] = {100, 150, 200, 300};

struct EsclJobInfo
{
    QString uuid;
    QByteArray state;        // "Processing", "Completed", "Canceled", "Aborted"
    QByteArray stateReason;  // "JobScanning", "JobCompletedSuccessfully", ...
    int ageSeconds = 0;
    int imagesCompleted = 0;
    int imagesToTransfer = 0;
};

struct EsclScanSettings
{
    int resolution = 300;
    bool grey = false;
    QByteArray format = "image/jpeg"; // "image/jpeg", "image/png", "application/pdf"
};

// fieldIn300ths: the platen; withPdf: whether PDF can be made.
QByteArray EsclCapabilitiesXml(const QSize &fieldIn300ths, bool withPdf, const QString &uuid);
QByteArray EsclStatusXml(bool processing, const QList<EsclJobInfo> &jobs);

struct EsclSettingsResult
{
    std::optional<EsclScanSettings> settings;
    int status = 0;  // 400 for a malformed body, 409 for settings this scanner cannot do
    QString message;
};
// Reads a ScanSettings document. Elements are matched by their local names, whatever
// the prefixes; a DTD is refused (no entities to expand). Absent settings keep their
// defaults; a resolution, colour mode, format or input source the scanner does not
// offer is refused.
EsclSettingsResult ParseEsclScanSettings(const QByteArray &xml, bool withPdf);

} // namespace service
