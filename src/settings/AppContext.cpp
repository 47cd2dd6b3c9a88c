#include "AppContext.h"

#include "SettingsPaths.h"
#include "platform/FolderTree.h"

#include <QDir>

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
    QDir().mkpath(m_ocrWorkFolder);
    m_ownsOcrWorkFolder = true;
}

void AppContext::RemoveOcrWorkFolder()
{
    if (m_ownsOcrWorkFolder && platform::DeleteFolderTree(m_ocrWorkFolder))
        m_ownsOcrWorkFolder = false;
}
