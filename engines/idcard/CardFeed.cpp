#include "CardFeed.h"

#include "RdCard.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char *const CardFeed::kFileNames[CardFeed::kFileCount]
    = {RDCARD_FILE_TEXT, RDCARD_FILE_PHOTO, RDCARD_FILE_WLT, RDCARD_FILE_EXTRA};

namespace {

bool EndsWith(const std::string &text, const char *tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// What lies at a path, without following a symbolic link: 0 nothing, 1 a regular file
// within the size limit, -1 anything else (a link, a folder, a device, too large).
int ProbeFile(const std::string &path, int64_t maxSize)
{
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : -1;
    if (!S_ISREG(st.st_mode) || st.st_size > maxSize)
        return -1;
    return 1;
}

// Reads a whole regular file without following links and without blocking on a pipe.
bool ReadWholeFile(const std::string &path, int64_t maxSize, std::vector<uint8_t> &out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxSize;
    out.clear();
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        // A file that shrank while being read is taken as it was read.
        out.resize(done);
    }
    ::close(fd);
    return ok;
}

} // namespace

bool CardFeed::Exists() const
{
    struct stat st
    {
    };
    return !m_folder.empty() && ::stat(m_folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CardFeed::SourcePath(const Card &card, int file) const
{
    if (card.isFolder)
        return m_folder + '/' + card.folderName + '/' + kFileNames[file];
    return m_folder + '/' + card.prefix + kFileNames[file];
}

bool CardFeed::IsUsable(const Card &card) const
{
    if (ProbeFile(SourcePath(card, kTextFile), kMaxTextSize) != 1)
        return false;
    for (int i = 1; i < kFileCount; ++i)
        if (ProbeFile(SourcePath(card, i), kMaxFileSize) < 0)
            return false;
    return true;
}

std::vector<CardFeed::Card> CardFeed::FindCards() const
{
    std::vector<Card> cards;
    DIR *dir = ::opendir(m_folder.c_str());
    if (!dir)
        return cards;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        struct stat st
        {
        };
        if (::lstat((m_folder + '/' + name).c_str(), &st) != 0)
            continue;
        Card card;
        if (S_ISDIR(st.st_mode)) {
            card.isFolder = true;
            card.folderName = name;
            card.sortKey = name;
        } else if (S_ISREG(st.st_mode) && EndsWith(name, RDCARD_FILE_TEXT)) {
            card.prefix = name.substr(0, name.size() - std::strlen(RDCARD_FILE_TEXT));
            card.sortKey = name;
        } else {
            continue;
        }
        if (IsUsable(card))
            cards.push_back(std::move(card));
    }
    ::closedir(dir);
    std::sort(cards.begin(), cards.end(), [](const Card &a, const Card &b) { return a.sortKey < b.sortKey; });
    return cards;
}

bool CardFeed::HasCard() const
{
    return Exists() && !FindCards().empty();
}

bool CardFeed::Claim(Contents &contents)
{
    if (m_claimed)
        return false;
    const std::vector<Card> cards = FindCards();
    if (cards.empty())
        return false;

    std::string claimTemplate = m_folder + "/.claim-XXXXXX";
    if (!::mkdtemp(claimTemplate.data()))
        return false;
    m_claimFolder = claimTemplate;
    m_claimedCard = cards.front();
    m_claimed = true;
    std::fill(std::begin(m_moved), std::end(m_moved), false);

    // Moving the files (not copying) makes the claim atomic per file: a second reader
    // of the same feed either gets a file or finds it gone.
    bool ok = true;
    for (int i = 0; i < kFileCount && ok; ++i) {
        const std::string from = SourcePath(m_claimedCard, i);
        const int probe = ProbeFile(from, i == kTextFile ? kMaxTextSize : kMaxFileSize);
        if (probe == 0 && i != kTextFile)
            continue;
        if (probe != 1 || ::rename(from.c_str(), (m_claimFolder + '/' + kFileNames[i]).c_str()) != 0) {
            ok = false;
            break;
        }
        m_moved[i] = true;
    }
    contents = Contents {};
    for (int i = 0; i < kFileCount && ok; ++i) {
        if (!m_moved[i])
            continue;
        contents.present[i] = true;
        ok = ReadWholeFile(
            m_claimFolder + '/' + kFileNames[i], i == kTextFile ? kMaxTextSize : kMaxFileSize, contents.data[i]);
    }
    if (!ok) {
        Restore();
        contents = Contents {};
    }
    return ok;
}

void CardFeed::Release()
{
    if (!m_claimed)
        return;
    for (int i = 0; i < kFileCount; ++i)
        if (m_moved[i])
            ::unlink((m_claimFolder + '/' + kFileNames[i]).c_str());
    ::rmdir(m_claimFolder.c_str());
    // A subfolder card's folder goes too when nothing else is left in it.
    if (m_claimedCard.isFolder)
        ::rmdir((m_folder + '/' + m_claimedCard.folderName).c_str());
    m_claimed = false;
}

void CardFeed::Restore()
{
    if (!m_claimed)
        return;
    bool allBack = true;
    for (int i = 0; i < kFileCount; ++i) {
        if (!m_moved[i])
            continue;
        const std::string to = SourcePath(m_claimedCard, i);
        // Never overwrite something that appeared at the card's place meanwhile.
        if (::renameat2(AT_FDCWD, (m_claimFolder + '/' + kFileNames[i]).c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE)
            != 0)
            allBack = false;
    }
    // Whatever could not go back stays in the hidden claim folder rather than being lost.
    if (allBack)
        ::rmdir(m_claimFolder.c_str());
    m_claimed = false;
}
