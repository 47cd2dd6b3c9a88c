#pragma once

#include <QString>

#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// The file of the program's run-time library of that name: ProgramDirectory() + "/lib" +
// name + ".so".
QString LibraryPath(const QString &name);

// Loads the program's library of that name for the rest of the process (it is never
// unloaded: what it made may outlive every caller) and returns its handle for dlsym, or
// null. Any thread.
void *LoadForGood(const QString &name);

// A library loaded at run time from the program's folder (dlopen), whose operations
// are looked up by name. Every lookup may come back empty: callers keep a table of
// entries and test each one before calling it, so a missing library or operation
// turns its calls into no-ops. Owned and used on the UI thread.
class RuntimeLibrary
{
public:
    RuntimeLibrary() = default;
    ~RuntimeLibrary();
    RuntimeLibrary(const RuntimeLibrary &) = delete;
    RuntimeLibrary &operator=(const RuntimeLibrary &) = delete;

    // Loads ProgramDirectory() + "/lib" + name + ".so", dropping an earlier load first.
    bool Load(const QString &name);
    // Loads a library by its full path.
    bool LoadPath(const QString &path);
    void Unload();
    bool IsLoaded() const { return m_handle != nullptr; }
    const QString &Path() const { return m_path; }

    // The address of an exported symbol, or null.
    void *Symbol(const char *name) const;

    // Fills a function-pointer entry by name; the entry becomes null when the
    // library or the export is missing.
    template <class F> bool Bind(F *&entry, const char *name) const
    {
        entry = reinterpret_cast<F *>(Symbol(name));
        return entry != nullptr;
    }

private:
    void *m_handle = nullptr;
    QString m_path;
};

// Loads libraries of the program's folder on a thread of its own while the UI thread
// goes on starting the user interface, so that a later RuntimeLibrary::Load of the same
// names finds them mapped and returns at once (a load in the meantime waits for the
// one under way). A library that cannot be loaded is passed over here; its own Load
// reports it. The destructor waits for the thread and drops the references taken here,
// so a library is really unloaded once its RuntimeLibrary and this are both gone. Made
// and destroyed on the UI thread.
class LibraryPreload
{
public:
    // loaded, when given, runs on the loading thread once every library is loaded (or
    // found missing).
    explicit LibraryPreload(std::initializer_list<QString> names, std::function<void()> loaded = {});
    ~LibraryPreload();
    LibraryPreload(const LibraryPreload &) = delete;
    LibraryPreload &operator=(const LibraryPreload &) = delete;

private:
    std::vector<std::string> m_paths;
    std::vector<void *> m_handles;
    std::thread m_thread;
};

// Unloads the libraries in the order given (e.g. a library before the one it uses).
void UnloadInOrder(std::initializer_list<RuntimeLibrary *> libraries);

} // namespace platform
