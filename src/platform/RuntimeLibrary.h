#pragma once

#include <QString>

#include <initializer_list>

namespace platform {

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

// Unloads the libraries in the order given (e.g. a library before the one it uses).
void UnloadInOrder(std::initializer_list<RuntimeLibrary *> libraries);

} // namespace platform
