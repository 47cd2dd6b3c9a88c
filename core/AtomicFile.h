#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// Files that no reader ever sees half-written. The bytes go to a new temporary file
// beside the target (".<name>.<random>.part", made with O_EXCL | O_NOFOLLOW under a
// name nobody can guess), are flushed to disk, and the temporary
// file is renamed over the target only by Commit, so the target is either the complete
// new file or untouched. A symbolic link planted at the target's name is replaced by the
// new file, never followed. Without Commit (or when it fails) the temporary file is
// removed. One object is used by one thread at a time.
//
// A program that can be interrupted (a command-line tool) calls
// RemoveTemporaryFilesOnSignals once: an interrupt, a termination or a hang-up then
// removes the temporary files of the AtomicFiles open at that moment before the process
// ends as the signal would have ended it.
namespace core {

class AtomicFile
{
public:
    AtomicFile() = default;
    ~AtomicFile() { Discard(); }
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file, with the permissions `mode` (for instance 0600), or,
    // when mode is negative, those of any new file of the user's (0666 and the umask).
    // On failure returns false with a message in error.
    bool Create(const std::string &target, std::string &error, int mode = -1);
    std::FILE *File() const { return m_file; }
    bool IsOpen() const { return m_file != nullptr; }
    // Flushes to disk, closes and renames over the target; the file is gone on failure.
    bool Commit(std::string &error);
    // Like Commit, but an existing file is never replaced: while the name is taken,
    // nextName gives the next one to try (an empty name gives up). The name the file
    // got goes to written.
    bool CommitWithoutReplacing(std::string &error, const std::function<std::string()> &nextName,
                                std::string &written);
    void Discard();

private:
    // Flushes the open file to disk and closes it; false, with errno in saved, on failure.
    bool FlushAndClose(int &saved);
    // Lets go of the temporary file's name once it is renamed or removed.
    void Forget();

    std::FILE *m_file = nullptr;
    std::string m_target;
    std::string m_temporary;
    int m_signalSlot = -1; // where the signal handler finds the temporary file
};

// Installs the handler for SIGINT, SIGTERM and SIGHUP where they have their default
// action. Any thread.
void RemoveTemporaryFilesOnSignals();

// True when a folder entry's name is one Create gives the temporary file of a target
// of that name (just the file name, no folder), so that a program can recognise and
// remove one left by a crash.
bool IsTemporaryNameFor(const std::string &entry, const std::string &targetName);

// Makes the entry of a file just renamed into place as lasting as its content: the
// folder holding path is flushed to disk. False where that fails (a file system may
// not sync folders); the file is in place either way. Any thread.
bool SyncFolderOf(const std::string &path);

// Writes a whole file with AtomicFile; false (the target as it was) on any failure.
bool WriteFileAtomically(const std::string &path, std::string_view bytes, int mode = -1);

} // namespace core
