#include "CardFeed.h"

#include "RdCard.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

namespace {

constexpr const char kClaimPrefix[] = ".claim-";
constexpr const char kSetAsidePrefix[] = ".set-aside-";
// The note in a claim folder of where its card lay: "F" and a card folder's name, or
// "P" and a file set's prefix.
constexpr const char kOriginFile[] = ".origin";

bool WriteOrigin(const std::string &claimFolder, const std::string &origin)
{
    const int fd = ::open((claimFolder + '/' + kOriginFile).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, origin.data(), origin.size()) == ssize_t(origin.size());
    ::close(fd);
    return ok;
}

// The names a claim folder may hold: the card's files and the note.
bool RemoveClaimFolder(const std::string &claimFolder)
{
    for (const char *name : CardFeed::kFileNames)
        ::unlink((claimFolder + '/' + name).c_str());
    ::unlink((claimFolder + '/' + kOriginFile).c_str());
    return ::rmdir(claimFolder.c_str()) == 0;
}

} // namespace

CardFeed::ClaimResult CardFeed::Claim(Contents &contents)
{
    contents = Contents {};
    if (m_claimed)
        return ClaimResult::Failed;
    const std::vector<Card> cards = FindCards();
    if (cards.empty())
        return ClaimResult::NoCard;

    std::string claimTemplate = m_folder + '/' + kClaimPrefix + "XXXXXX";
    if (!::mkdtemp(claimTemplate.data()))
        return ClaimResult::Failed;
    m_claimFolder = claimTemplate;
    m_claimedCard = cards.front();
    m_claimed = true;
    std::fill(std::begin(m_moved), std::end(m_moved), false);
    if (!WriteOrigin(m_claimFolder,
                     m_claimedCard.isFolder ? "F" + m_claimedCard.folderName : "P" + m_claimedCard.prefix)) {
        RemoveClaimFolder(m_claimFolder);
        m_claimed = false;
        return ClaimResult::Failed;
    }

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
    if (!ok) {
        Restore();
        return ClaimResult::Failed;
    }
    for (int i = 0; i < kFileCount && ok; ++i) {
        if (!m_moved[i])
            continue;
        contents.present[i] = true;
        ok = ReadWholeFile(
            m_claimFolder + '/' + kFileNames[i], i == kTextFile ? kMaxTextSize : kMaxFileSize, contents.data[i]);
    }
    if (!ok) {
        // Put back, it would be claimed again at the next poll and hold up every card
        // behind it: it is kept, out of the way.
        contents = Contents {};
        const std::string aside = m_folder + '/' + kSetAsidePrefix + m_claimFolder.substr(m_claimFolder.size() - 6);
        if (::renameat2(AT_FDCWD, m_claimFolder.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0)
            Restore();
        else if (m_claimedCard.isFolder)
            ::rmdir((m_folder + '/' + m_claimedCard.folderName).c_str());
        m_claimed = false;
        return ClaimResult::Unreadable;
    }
    return ClaimResult::Claimed;
}

void CardFeed::Release()
{
    if (!m_claimed)
        return;
    RemoveClaimFolder(m_claimFolder);
    // A subfolder card's folder goes too when nothing else is left in it.
    if (m_claimedCard.isFolder)
        ::rmdir((m_folder + '/' + m_claimedCard.folderName).c_str());
    m_claimed = false;
}

void CardFeed::Restore()
{
    if (!m_claimed)
        return;
    PutBack(m_claimFolder, m_claimedCard);
    m_claimed = false;
}

void CardFeed::PutBack(const std::string &claimFolder, const Card &card)
{
    struct stat st
    {
    };
    // A card lies at its place again (laid down anew while this one was claimed). When
    // it is this card, it is complete there, and this copy would be a second one; when
    // it is another, this one goes back on the feed beside it.
    bool allBack = true;
    if (::lstat(SourcePath(card, kTextFile).c_str(), &st) == 0) {
        std::vector<uint8_t> there;
        std::vector<uint8_t> ours;
        if (ReadWholeFile(SourcePath(card, kTextFile), kMaxTextSize, there)
            && ReadWholeFile(claimFolder + '/' + kFileNames[kTextFile], kMaxTextSize, ours) && there == ours) {
            RemoveClaimFolder(claimFolder);
            return;
        }
        allBack = false;
    } else if (card.isFolder) {
        ::mkdir((m_folder + '/' + card.folderName).c_str(), 0700);
    }
    for (int i = 0; i < kFileCount && allBack; ++i) {
        const std::string from = claimFolder + '/' + kFileNames[i];
        if (::lstat(from.c_str(), &st) != 0)
            continue;
        // Never overwrite something that appeared at the card's place meanwhile.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, SourcePath(card, i).c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST)
                ::unlink(from.c_str());
            else
                allBack = false;
        }
    }
    if (allBack) {
        RemoveClaimFolder(claimFolder);
        return;
    }
    // Its place cannot take it (another card lies there, or a file stands where its
    // folder was): it goes back on the feed as a card folder of its own, or, failing
    // that, stays hidden in the claim folder rather than being lost.
    const size_t cut = claimFolder.rfind('/');
    const std::string suffix = claimFolder.substr(cut + 1 + std::strlen(kClaimPrefix));
    ::unlink((claimFolder + '/' + kOriginFile).c_str());
    ::renameat2(AT_FDCWD, claimFolder.c_str(), AT_FDCWD, (m_folder + "/returned-" + suffix).c_str(), RENAME_NOREPLACE);
}

void CardFeed::RecoverClaims(int staleSeconds)
{
    if (m_claimed)
        return;
    DIR *dir = ::opendir(m_folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> claims;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, kClaimPrefix, sizeof kClaimPrefix - 1) == 0)
            claims.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    const time_t now = ::time(nullptr);
    for (const std::string &name : claims) {
        const std::string claim = m_folder + '/' + name;
        struct stat st
        {
        };
        if (::lstat(claim.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
            || now - st.st_mtime < staleSeconds)
            continue;
        std::vector<uint8_t> origin;
        Card card;
        bool known = false;
        if (ReadWholeFile(claim + '/' + kOriginFile, 4096, origin) && !origin.empty()) {
            const std::string place(origin.begin() + 1, origin.end());
            const bool plain = place.find('/') == std::string::npos && place.find('\0') == std::string::npos;
            if (origin[0] == 'F' && plain && !place.empty() && place[0] != '.') {
                card.isFolder = true;
                card.folderName = place;
                known = true;
            } else if (origin[0] == 'P' && plain && (place.empty() || place[0] != '.')) {
                card.prefix = place;
                known = true;
            }
        }
        if (known) {
            PutBack(claim, card);
            continue;
        }
        // Where it lay is not known: it becomes a card folder of its own.
        const std::string returned = m_folder + "/returned-" + name.substr(sizeof kClaimPrefix - 1);
        if (::renameat2(AT_FDCWD, claim.c_str(), AT_FDCWD, returned.c_str(), RENAME_NOREPLACE) != 0)
            ::rmdir(claim.c_str());
    }
}
