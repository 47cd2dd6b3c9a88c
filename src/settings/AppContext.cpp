#include "AppContext.h"

#include "SettingsPaths.h"
#include "platform/FolderTree.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {
AppContext *g_instance = nullptr;
}

AppContext::AppContext() : m_settings(settings::SettingsFilePath()), m_ocrWorkFolder(settings::OcrWorkFolder())
{
    g_instance = this;
}

AppContext::~AppContext()
{
    RemoveOcrWorkFolder();
    if (g_instance == this)
        g_instance = nullptr;
}

AppContext *AppContext::Instance()
{
    return g_instance;
}

void AppContext::ClaimOcrWorkFolder()
{
    // The engine writes recognition results into it: anything else at its name (a link
    // to somewhere else, a file) goes, and a private folder of our own takes its place.
    const QByteArray path = QFile::encodeName(m_ocrWorkFolder);
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) == 0 && !S_ISDIR(st.st_mode))
        ::unlink(path.constData());
    ::mkdir(path.constData(), S_IRWXU);
    m_ownsOcrWorkFolder = true;
    m_settings.RemoveLeftTemporaryFiles();
}

void AppContext::RemoveOcrWorkFolder()
{
    if (m_ownsOcrWorkFolder && platform::DeleteFolderTree(m_ocrWorkFolder))
        m_ownsOcrWorkFolder = false;
}
