#include "core/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

std::string Describe(const std::string &what, const std::string &path, int error)
{
    return what + " '" + path + "': " + std::strerror(error);
}

// The temporary files open now, for the signal handler: fixed storage it can read
// without allocating or locking. A slot is filled before its file is created and
// emptied after the file is renamed or removed.
constexpr int kSignalSlots = 64;
constexpr size_t kSlotPathSize = 4096;
struct SignalSlot
{
    std::atomic<bool> used{false};
    char path[kSlotPathSize];
};
SignalSlot g_signalSlots[kSignalSlots];
std::mutex g_signalSlotsMutex;

int ClaimSignalSlot(const std::string &path)
{
    if (path.size() >= kSlotPathSize)
        return -1;
    std::lock_guard lock(g_signalSlotsMutex);
    for (int i = 0; i < kSignalSlots; ++i) {
        if (g_signalSlots[i].used.load(std::memory_order_relaxed))
            continue;
        std::memcpy(g_signalSlots[i].path, path.c_str(), path.size() + 1);
        g_signalSlots[i].used.store(true, std::memory_order_release);
        return i;
    }
    return -1; // more open at once than the handler keeps: this one stays if interrupted
}

void ReleaseSignalSlot(int &slot)
{
    if (slot >= 0)
        g_signalSlots[slot].used.store(false, std::memory_order_release);
    slot = -1;
}

void RemoveTemporaryFilesAndEnd(int signal)
{
    for (SignalSlot &slot : g_signalSlots) {
        if (slot.used.load(std::memory_order_acquire))
            ::unlink(slot.path);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void RemoveTemporaryFilesOnSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current
        {
        };
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action
        {
        };
        action.sa_handler = RemoveTemporaryFilesAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

bool AtomicFile::Create(const std::string &target, std::string &error, int mode)
{
    Discard();
    if (target.empty()) {
        error = "no file name given";
        return false;
    }
    struct stat info
    {
    };
    // lstat: a link planted at the name is replaced by rename, whatever it points to.
    if (::lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = Describe("Cannot create file", target, EISDIR);
        return false;
    }
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) {
        error = Describe("Cannot create file", target, EISDIR);
        return false;
    }

    std::random_device device;
    std::mt19937_64 random(uint64_t(device()) << 32 ^ device());
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix;
        for (int i = 0; i < 8; ++i)
            suffix += kLetters[random() % (sizeof kLetters - 1)];
        const std::string temporary = folder + "." + name + "." + suffix + ".part";
        m_signalSlot = ClaimSignalSlot(temporary);
        // Created with no more than the asked permissions (and the umask may take some
        // away), so nobody else can open the file before it holds what it is to hold;
        // without a mode, 0666 and the umask, as any newly created file of the user's.
        const mode_t createMode = mode >= 0 ? static_cast<mode_t>(mode) & 07777 : 0666;
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (fd < 0) {
            const int failure = errno;
            ReleaseSignalSlot(m_signalSlot); // not ours: never remove another's file
            errno = failure;
            if (errno == EEXIST)
                continue;
            error = Describe("Cannot create file", target, errno);
            return false;
        }
        // Then exactly the asked permissions, whatever the umask took away: only ever
        // narrower than asked before this, never wider.
        if (mode >= 0 && ::fchmod(fd, createMode) != 0) {
            error = Describe("Cannot create file", target, errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            ReleaseSignalSlot(m_signalSlot);
            return false;
        }
        m_file = ::fdopen(fd, "wb");
        if (!m_file) {
            error = Describe("Cannot create file", target, errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            ReleaseSignalSlot(m_signalSlot);
            return false;
        }
        m_target = target;
        m_temporary = temporary;
        return true;
    }
    error = Describe("Cannot create file", target, EEXIST);
    return false;
}

bool AtomicFile::FlushAndClose(int &saved)
{
    bool ok = std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0;
    saved = errno;
    if (std::fclose(m_file) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    m_file = nullptr;
    return ok;
}

void AtomicFile::Forget()
{
    ReleaseSignalSlot(m_signalSlot);
    m_temporary.clear();
    m_target.clear();
}

bool AtomicFile::Commit(std::string &error)
{
    if (!m_file) {
        error = "no file open";
        return false;
    }
    int saved = 0;
    bool ok = FlushAndClose(saved);
    if (ok && ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        error = Describe("Cannot write file", m_target, saved);
        ::unlink(m_temporary.c_str());
    }
    Forget();
    return ok;
}

bool AtomicFile::CommitWithoutReplacing(std::string &error, const std::function<std::string()> &nextName,
                                        std::string &written)
{
    if (!m_file) {
        error = "no file open";
        return false;
    }
    int saved = 0;
    bool ok = FlushAndClose(saved);
    std::string target = m_target;
    while (ok) {
        if (::renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            break;
        int failure = errno;
        // File systems without the no-replace rename: a hard link is refused just as
        // atomically when the name is taken.
        if (failure == EINVAL || failure == ENOSYS) {
            if (::link(m_temporary.c_str(), target.c_str()) == 0) {
                ::unlink(m_temporary.c_str());
                break;
            }
            failure = errno;
        }
        if (failure != EEXIST) {
            ok = false;
            saved = failure;
            break;
        }
        const std::string next = nextName ? nextName() : std::string();
        if (next.empty() || next == target) {
            ok = false;
            saved = EEXIST;
            break;
        }
        target = next;
    }
    if (ok) {
        written = target;
    } else {
        error = Describe("Cannot write file", target, saved);
        ::unlink(m_temporary.c_str());
    }
    Forget();
    return ok;
}

void AtomicFile::Discard()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
    ReleaseSignalSlot(m_signalSlot);
    m_target.clear();
}

bool IsTemporaryNameFor(const std::string &entry, const std::string &targetName)
{
    // "." + name + "." + 8 letters or digits + ".part", as Create makes them.
    const std::string head = "." + targetName + ".";
    if (entry.size() != head.size() + 8 + 5 || entry.compare(0, head.size(), head) != 0
        || entry.compare(entry.size() - 5, 5, ".part") != 0)
        return false;
    for (size_t i = head.size(); i < head.size() + 8; ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

bool SyncFolderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool WriteFileAtomically(const std::string &path, std::string_view bytes, int mode)
{
    AtomicFile file;
    std::string error;
    if (!file.Create(path, error, mode))
        return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.File()) != bytes.size())
        return false; // the destructor removes the temporary file
    return file.Commit(error);
}

} // namespace core
