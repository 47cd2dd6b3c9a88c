#include "RuntimeLibrary.h"

#include "Paths.h"

#include <QFile>
#include <QLoggingCategory>

#include <dlfcn.h>

Q_LOGGING_CATEGORY(lcRuntimeLibrary, "tervio.platform.library", QtWarningMsg)

namespace platform {

RuntimeLibrary::~RuntimeLibrary()
{
    Unload();
}

bool RuntimeLibrary::Load(const QString &name)
{
    return LoadPath(platform::ProgramDirectory() + QStringLiteral("/lib") + name + QStringLiteral(".so"));
}

bool RuntimeLibrary::LoadPath(const QString &path)
{
    Unload();
    m_handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        qCInfo(lcRuntimeLibrary) << "cannot load" << path << ::dlerror();
        return false;
    }
    m_path = path;
    return true;
}

void RuntimeLibrary::Unload()
{
    if (m_handle)
        ::dlclose(m_handle);
    m_handle = nullptr;
    m_path.clear();
}

void *RuntimeLibrary::Symbol(const char *name) const
{
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

void UnloadInOrder(std::initializer_list<RuntimeLibrary *> libraries)
{
    for (RuntimeLibrary *library : libraries)
        if (library)
            library->Unload();
}

} // namespace platform
