#pragma once

#include <QString>

// The keys of the settings file and their defaults.
namespace settings {

inline const QString kSavePath = QStringLiteral("SAVEPATH");       // root of saved pictures and recordings
inline const QString kPictureFolder = QStringLiteral("PIC");       // picture folder name under the root
inline const QString kRecordFolder = QStringLiteral("RECORD");     // recording folder name under the root
inline const QString kNamingMethod = QStringLiteral("NAMEDMETHOD");
inline const QString kOpenPictureMethod = QStringLiteral("OPENPICMETHOD");
inline const QString kOcrLanguage = QStringLiteral("OCRLANG");
inline const QString kPictureIndex = QStringLiteral("PICINDEX");
inline const QString kRecordIndex = QStringLiteral("RECORDINDEX");
inline const QString kBookMode = QStringLiteral("BOOKMODE");       // the capture panel's book mode box, 0 or 1
inline const QString kPdfPageSize = QStringLiteral("PDFPAGESIZE"); // the PDF composer's page size: 0 original, 1 A4, 2 Letter, 3 by resolution
inline const QString kShutterKey = QStringLiteral("SHUTTERKEY");   // the capture window's shutter key, Qt's portable name ("F8")

inline const QString kDefaultPictureFolder = QStringLiteral("Picture");
inline const QString kDefaultRecordFolder = QStringLiteral("Record");
constexpr int kDefaultNamingMethod = 3;
constexpr int kDefaultOpenPictureMethod = 1;
constexpr int kDefaultOcrLanguage = 0;
constexpr int kDefaultIndex = 0;

} // namespace settings
