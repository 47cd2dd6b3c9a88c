// Barcode pictures kept outside the project (see CMakeLists.txt): each picture NAME.png
// or NAME.jpg beside NAME.txt, or NAME.bin for bytes, must give exactly one code with
// exactly that content, read as the program reads it. Skipped when the folder is not
// there, as in a fresh clone.

#include "barcode/BarcodeLibrary.h"
#include "barcode/DecodeFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString SamplesFolder()
{
    const QByteArray chosen = qgetenv("TERVIO_BARCODE_SAMPLES");
    return QString::fromLocal8Bit(chosen.isEmpty() ? QByteArray(TERVIO_BARCODE_SAMPLES) : chosen);
}

TEST(SamplePictures, EveryPictureGivesExactlyItsExpectedContent)
{
    const QDir folder(SamplesFolder());
    if (SamplesFolder().isEmpty() || !folder.exists())
        GTEST_SKIP() << "no folder of barcode pictures (TERVIO_BARCODE_SAMPLES)";
    BarcodeLibrary library;
    ASSERT_TRUE(library.Bind());
    int pictures = 0;
    for (const QFileInfo &picture :
        folder.entryInfoList({QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
        QFile expectedFile(folder.filePath(picture.completeBaseName() + QStringLiteral(".txt")));
        if (!expectedFile.exists())
            expectedFile.setFileName(folder.filePath(picture.completeBaseName() + QStringLiteral(".bin")));
        if (!expectedFile.open(QIODevice::ReadOnly))
            continue;
        SCOPED_TRACE(picture.fileName().toStdString());
        ++pictures;
        const QByteArray expected = expectedFile.readAll();
        const BarcodeResultSet results = DecodeFile(picture.filePath(), library);
        ASSERT_EQ(results.size(), 1);
        // A UPC-A number has 12 digits; the expected files give it as the EAN-13 number
        // it also is, with a 0 in front.
        const bool upcA = results[0].type == QLatin1String("UPC-A");
        EXPECT_EQ(upcA ? "0" + results[0].bytes : results[0].bytes, expected) << results[0].type.toStdString();
    }
    EXPECT_GT(pictures, 0);
}

} // namespace
