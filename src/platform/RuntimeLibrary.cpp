/*
 * Loads shared libraries that sit beside the program and hands out their symbols. RuntimeLibrary
 * owns one handle and closes it on unload or destruction, while LoadForGood leaves its handle
 * open. LibraryPreload opens several on a thread of its own and holds them until it is destroyed.
 */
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

QString LibraryPath(const QString &name)
{
    return platform::ProgramDirectory() + QStringLiteral("/lib") + name + QStringLiteral(".so");
}

void *LoadForGood(const QString &name)
{
    void *handle = ::dlopen(QFile::encodeName(LibraryPath(name)).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        qCInfo(lcRuntimeLibrary) << "cannot load" << LibraryPath(name) << ::dlerror();
    return handle;
}

bool RuntimeLibrary::Load(const QString &name)
{
    return LoadPath(LibraryPath(name));
}

bool RuntimeLibrary::LoadPath(const QString &path)
{
    // The old library goes first, so a failed load leaves the object empty. Pointers obtained from
    // Symbol must not be used past this point.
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

LibraryPreload::LibraryPreload(std::initializer_list<QString> names, std::function<void()> loaded)
{
    for (const QString &name : names)
        m_paths.push_back(QFile::encodeName(LibraryPath(name)).toStdString());
    // Sized before the thread starts, so the thread only fills existing slots; a library that
    // fails to load leaves its slot null.
    m_handles.resize(m_paths.size(), nullptr);
    m_thread = std::thread([this, loaded = std::move(loaded)] {
        for (size_t i = 0; i < m_paths.size(); ++i)
            m_handles[i] = ::dlopen(m_paths[i].c_str(), RTLD_NOW | RTLD_LOCAL);
        if (loaded)
            loaded();
    });
}

LibraryPreload::~LibraryPreload()
{
    // Waits for the loads and the callback to finish, so the handles are complete before they are
    // read.
    m_thread.join();
    for (void *handle : m_handles) {
        // Drops only this object's reference; dlopen counts them, so a library also opened
        // elsewhere stays loaded.
        if (handle)
            ::dlclose(handle);
    }
}

void UnloadInOrder(std::initializer_list<RuntimeLibrary *> libraries)
{
    for (RuntimeLibrary *library : libraries)
        if (library)
            library->Unload();
}

} // namespace platform
