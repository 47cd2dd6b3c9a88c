#include "AppContext.h"

#include "Paths.h"
#include "SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

namespace {
AppContext *g_instance = nullptr;
}

QString settings::DefaultSavePath()
{
    return platform::PicturesFolder() + QStringLiteral("/LMO");
}

QString SettingsFilePath()
{
    return platform::UserTempFolder() + QStringLiteral("QLTX.ini");
}

QString OcrWorkFolder()
{
    return platform::UserTempFolder() + QStringLiteral("OCRTEMP");
}

AppContext::AppContext() : m_settings(SettingsFilePath()), m_ocrWorkFolder(OcrWorkFolder())
{
    QDir().mkpath(m_ocrWorkFolder);
    g_instance = this;
}

AppContext::~AppContext()
{
    DeleteFolderTree(m_ocrWorkFolder);
    if (g_instance == this)
        g_instance = nullptr;
}

AppContext *AppContext::Instance()
{
    return g_instance;
}

void EnsureSaveFolders(const QString &root, const QString &pictureFolder, const QString &recordFolder)
{
    QDir().mkpath(root + QLatin1Char('/') + pictureFolder + QLatin1Char('/'));
    QDir().mkpath(root + QLatin1Char('/') + recordFolder + QLatin1Char('/'));
}

bool DeleteFolderTree(const QString &folder)
{
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            DeleteFolderTree(entry.filePath());
        else
            QFile::remove(entry.filePath());
    }
    return QDir().rmdir(folder);
}
