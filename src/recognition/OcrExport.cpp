/*
 * Finds the export kind of a button's command id, picks the base path for a picture's results and
 * copies a result file to the chosen target.
 */
#include "recognition/OcrExport.h"

#include "core/AtomicFile.h"

#include <QFile>

const OcrExportKind *OcrExportKindOf(int commandId)
{
    for (const OcrExportKind &kind : kOcrExportKinds)
        if (kind.commandId == commandId)
            return &kind;
    return nullptr;
}

QString OcrResultBasePath(const QString &workFolder, const QString &picturePath, const QStringList &basesOfOtherPictures)
{
    // Without a slash lastIndexOf gives -1, and mid(0) keeps the whole text.
    const QString name = picturePath.mid(picturePath.lastIndexOf(QLatin1Char('/')) + 1);
    const QString base = workFolder + QLatin1Char('/') + name;
    QString candidate = base;
    // With work/a.png and work/a.png.2 both taken, the loop ends at n = 3 with work/a.png.3.
    for (int n = 2; basesOfOtherPictures.contains(candidate); ++n)
        candidate = base + QLatin1Char('.') + QString::number(n);
    return candidate;
}

OcrExportOutcome CopyOcrResult(const QString &resultFile, const QString &target)
{
    QFile source(resultFile);
    if (!source.open(QIODevice::ReadOnly))
        return OcrExportOutcome::NoResult;
    // The result is read completely and checked for errors before the target is touched.
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return OcrExportOutcome::NoResult;
    const QByteArray name = QFile::encodeName(target);
    return core::WriteFileAtomically(std::string(name.constData(), size_t(name.size())),
                                     std::string_view(bytes.constData(), size_t(bytes.size())))
               ? OcrExportOutcome::Written
               : OcrExportOutcome::WriteFailed;
}
