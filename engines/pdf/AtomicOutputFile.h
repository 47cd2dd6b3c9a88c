#pragma once

#include <cstdio>
#include <string>

// A file written under a temporary name in the target's folder and renamed over the
// target only by Commit, so the target is either the complete new file or untouched.
// Dropping the object without Commit removes the temporary file.
class AtomicOutputFile
{
public:
    AtomicOutputFile() = default;
    ~AtomicOutputFile() { Discard(); }
    AtomicOutputFile(const AtomicOutputFile &) = delete;
    AtomicOutputFile &operator=(const AtomicOutputFile &) = delete;

    // Creates the temporary file; on failure returns false with a message in error.
    bool Create(const std::string &target, std::string &error);
    std::FILE *File() const { return m_file; }
    bool IsOpen() const { return m_file != nullptr; }
    // Flushes to disk, closes and renames over the target; the file is gone on failure.
    bool Commit(std::string &error);
    void Discard();

private:
    std::FILE *m_file = nullptr;
    std::string m_target;
    std::string m_temporary;
};
